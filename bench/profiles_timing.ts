// The profiles benchmark's timed part, run in the page of either engine: rounds of `peerProfile` for every peer,
// cold, each beside bare Web Crypto opens of the same blobs after the same GETs. Given the page's own profile
// store and API client, so it imports nothing.
import type { PeerKeys } from "./profiles_workload";

export interface ProfileReads {
  peerProfile(userId: string): Promise<{ name: string; bio: string; photo?: { type: string } }>;
  forgetPeerProfiles(): void;
  /** GET "/v1/profiles/{userId}"'s body. */
  profile(userId: string): Promise<{ segments?: { segment: string; blob: string }[] } | undefined>;
  /** GET "/v1/profiles/{userId}/photos/{photoId}"'s body. */
  photo(userId: string, photoId: string): Promise<{ blob: string } | undefined>;
  decode(text: string): Uint8Array;
}

export interface ProfileTimings {
  engine: number[];
  raw: number[];
  complete: boolean;
}

export async function timeProfiles(reads: ProfileReads, keys: Record<string, PeerKeys>, rounds: number): Promise<ProfileTimings> {
  const ids = Object.keys(keys);
  const decode = (text: string) => reads.decode(text) as Uint8Array<ArrayBuffer>;
  const open = async (key: string, userId: string, segment: string, blob: Uint8Array<ArrayBuffer>) => {
    const cryptoKey = await crypto.subtle.importKey("raw", decode(key), "AES-GCM", false, ["decrypt"]);
    const additionalData = new TextEncoder().encode(`tarnwick profile v1 ${userId} ${segment}`);
    return new Uint8Array(await crypto.subtle.decrypt({ name: "AES-GCM", iv: blob.subarray(17, 29), additionalData }, cryptoKey, blob.subarray(29)));
  };
  const bare = async (userId: string) => {
    const segments = (await reads.profile(userId))?.segments ?? [];
    const given = keys[userId]!;
    const blobOf = (segment: string) => decode(segments.find((entry) => entry.segment === segment)!.blob);
    const name = await open(given.name, userId, "name", blobOf("name"));
    const bio = await open(given.bio, userId, "bio", blobOf("bio"));
    const photo = await reads.photo(userId, given.photo.id);
    const image = await open(given.photo.key, userId, "photo", decode(photo!.blob));
    return name.length > 0 && bio.length > 0 && image.length > 0;
  };
  const engine: number[] = [];
  const raw: number[] = [];
  let complete = true;
  for (let round = 0; round < rounds; round += 1) {
    reads.forgetPeerProfiles();
    let start = performance.now();
    const profiles = await Promise.all(ids.map((id) => reads.peerProfile(id)));
    engine.push(performance.now() - start);
    complete &&= profiles.every((profile) => profile.name !== "" && profile.bio !== "" && profile.photo?.type === "image/jpeg");
    start = performance.now();
    const opened = await Promise.all(ids.map(bare));
    raw.push(performance.now() - start);
    complete &&= opened.every(Boolean);
  }
  return { engine, raw, complete };
}
