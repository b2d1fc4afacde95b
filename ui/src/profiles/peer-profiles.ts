// Peers' profiles, opened with the keys they shared; one read per user is kept until forgotten.
import { base64url } from "../codec/base64";
import { vault, type ProfileKeys } from "../vault";
import { parseNameSegment } from "./name-segment";
import type { Profile } from "./own-profile";
import { shownPhotoType } from "./photo-check";
import { fetchPhoto, fetchProfile, type ProfileRecord } from "./profile-api";
import { openProfileSegment, type SegmentName } from "./segment-sealing";

const EMPTY: Profile = Object.freeze({ first: "", last: "", name: "", bio: "" });
const decoder = new TextDecoder("utf-8", { fatal: true });
const reads = new Map<string, Promise<Profile>>();
let keysRead: Promise<Record<string, ProfileKeys>> | undefined;

/**
 * The shared keys, from one vault read for the peer reads that start in one run of the page's code
 * (a list of rows, say). No write can end between their starts, so each sees what a read of its own
 * could have seen.
 */
function sharedKeys(): Promise<Record<string, ProfileKeys>> {
  if (!keysRead) {
    keysRead = vault.read().then((contents) => contents.profileKeys);
    queueMicrotask(() => (keysRead = undefined));
  }
  return keysRead;
}

/** Opens one part with the given key; any failure is no part. */
async function openPart(key: string | undefined, userId: string, segment: SegmentName, blob: () => Promise<Uint8Array>) {
  if (!key) return undefined;
  try {
    return await openProfileSegment(base64url.decode(key), userId, segment, await blob());
  } catch {
    return undefined;
  }
}

async function readPeerProfile(userId: string): Promise<Profile> {
  const keys: ProfileKeys | undefined = (await sharedKeys())[userId];
  if (!keys) return EMPTY;
  let record: ProfileRecord;
  try {
    record = await fetchProfile(userId);
  } catch {
    return EMPTY;
  }
  const blobOf = (segment: "name" | "bio") => {
    const blob = record.segments.find((entry) => entry.segment === segment)?.blob;
    return blob === undefined ? undefined : async () => base64url.decode(blob);
  };
  const profile: Profile = { ...EMPTY };
  for (const segment of ["name", "bio"] as const) {
    const blob = blobOf(segment);
    const plain = blob && (await openPart(keys[segment], userId, segment, blob));
    const text = plain && decodeText(plain);
    if (text === undefined) continue;
    if (segment === "name") Object.assign(profile, parseNameSegment(text));
    else profile.bio = text;
  }
  const current = record.photos.find((photo) => photo.current);
  if (current && keys.photo?.id === current.id) {
    const plain = await openPart(keys.photo.key, userId, "photo", () => fetchPhoto(userId, current.id));
    const type = plain && shownPhotoType(plain);
    if (plain && type) profile.photo = { data: plain, type };
  }
  return profile;
}

function decodeText(plain: Uint8Array): string | undefined {
  try {
    return decoder.decode(plain);
  } catch {
    return undefined;
  }
}

/** What the user's shared keys open of their profile; fails only when the vault cannot be read. */
export function peerProfile(userId: string): Promise<Profile> {
  let read = reads.get(userId);
  if (!read) {
    const started = readPeerProfile(userId);
    reads.set(userId, started);
    started.catch(() => {
      if (reads.get(userId) === started) reads.delete(userId);
    });
    read = started;
  }
  return read;
}

/** Drops the kept result of one user, or of every user. */
export function forgetPeerProfiles(userId?: string): void {
  if (userId === undefined) reads.clear();
  else reads.delete(userId);
}
