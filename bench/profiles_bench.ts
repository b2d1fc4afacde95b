// Runs in Node through vite-node (see bench/profiles): on the settings page in Chromium against the
// local service over TLS, a reader opens the profiles of 200 peers (name, bio and a 640 px photo
// each) with `peerProfile`, cold, beside bare Web Crypto opens of the same blobs after the same GETs,
// in the same page; prints one JSON line of medians in milliseconds.
import { createCipheriv, randomBytes } from "node:crypto";
import type { SettingsHarness } from "../ui/harness/settings/main";
import { startWorld, type Client } from "../ui/engine-browser/world";

const PEERS = 200;
const ROUNDS = 5;

type Keys = { name: string; bio: string; photo: { id: string; key: string } };

const inPage = <T, A>(client: Client, fn: (harness: SettingsHarness, arg: A) => T | Promise<T>, arg: A) =>
  client.run(fn as unknown as Parameters<Client["run"]>[0], arg) as Promise<T>;

/** A sealed segment as the profile store writes it: 0x01, salt, IV, AES-256-GCM under the segment's key. */
function seal(key: Buffer, userId: string, segment: string, plain: Buffer): string {
  const iv = randomBytes(12);
  const cipher = createCipheriv("aes-256-gcm", key, iv).setAAD(Buffer.from(`tarnwick profile v1 ${userId} ${segment}`));
  const sealed = Buffer.concat([cipher.update(plain), cipher.final(), cipher.getAuthTag()]);
  return Buffer.concat([Buffer.from([1]), randomBytes(16), iv, sealed]).toString("base64url");
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

async function main() {
  const world = await startWorld("settings");
  try {
    const reader = await world.client("reader", await world.account("reader"));
    // A 640 px photo as the photo preparation makes it: a JPEG drawn by the page.
    const jpeg = Buffer.from(
      await inPage(
        reader,
        async () => {
          // a gradient under fine noise compresses about as a photo does
          const canvas = new OffscreenCanvas(640, 640);
          const context = canvas.getContext("2d")!;
          const pixels = context.createImageData(640, 640);
          for (let index = 0; index < pixels.data.length; index += 4) {
            const x = (index / 4) % 640;
            const y = Math.floor(index / 4 / 640);
            const grain = Math.random() * 48;
            pixels.data.set([(x / 3 + grain) & 255, (y / 3 + grain) & 255, (128 + grain) & 255, 255], index);
          }
          context.putImageData(pixels, 0, 0);
          const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: "image/jpeg", quality: 0.85 })).arrayBuffer());
          let text = "";
          for (const byte of bytes) text += String.fromCharCode(byte);
          return btoa(text);
        },
        undefined,
      ),
      "base64",
    );

    const keys: Record<string, Keys> = {};
    for (let n = 0; n < PEERS; n += 1) {
      const peer = await world.account(`peer_${n}`);
      const send = async (method: string, path: string, blob: string) => {
        const response = await fetch(world.service.apiBase + path, {
          method,
          headers: { Authorization: `Bearer ${peer.accessToken}`, "Content-Type": "application/json" },
          body: JSON.stringify({ blob }),
        });
        if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`);
        return response.status === 204 ? undefined : ((await response.json()) as { id?: string });
      };
      const [name, bio, photo] = [randomBytes(32), randomBytes(32), randomBytes(32)];
      await send("PUT", "/v1/profiles/me/segments/name", seal(name, peer.userId, "name", Buffer.from(JSON.stringify({ f: `Peer`, l: `${n}` }))));
      await send("PUT", "/v1/profiles/me/segments/bio", seal(bio, peer.userId, "bio", Buffer.from(`Bio of peer ${n}, a line of about sixty characters or so.`)));
      const { id } = (await send("POST", "/v1/profiles/me/photos", seal(photo, peer.userId, "photo", jpeg)))!;
      keys[peer.userId] = { name: name.toString("base64url"), bio: bio.toString("base64url"), photo: { id: id!, key: photo.toString("base64url") } };
    }
    await inPage(
      reader,
      (harness, given: Record<string, Keys>) => harness.vault.vault.update(async (contents) => ({ contents: { ...contents, profileKeys: given }, result: undefined })),
      keys,
    );

    const timings = await inPage(
      reader,
      async (harness, arg: { ids: string[]; keys: Record<string, Keys>; rounds: number }) => {
        const api = harness.engine.mainIdentity().api;
        const decode = (text: string) => harness.base64url.decode(text) as Uint8Array<ArrayBuffer>;
        const open = async (key: string, userId: string, segment: string, blob: Uint8Array<ArrayBuffer>) => {
          const cryptoKey = await crypto.subtle.importKey("raw", decode(key), "AES-GCM", false, ["decrypt"]);
          const additionalData = new TextEncoder().encode(`tarnwick profile v1 ${userId} ${segment}`);
          return new Uint8Array(await crypto.subtle.decrypt({ name: "AES-GCM", iv: blob.subarray(17, 29), additionalData }, cryptoKey, blob.subarray(29)));
        };
        const bare = async (userId: string) => {
          const { data } = await api.GET("/v1/profiles/{userId}", { params: { path: { userId } } });
          const given = arg.keys[userId]!;
          const segments = (data?.segments ?? []) as { segment: string; blob: string }[];
          const blobOf = (segment: string) => decode(segments.find((entry) => entry.segment === segment)!.blob);
          const name = await open(given.name, userId, "name", blobOf("name"));
          const bio = await open(given.bio, userId, "bio", blobOf("bio"));
          const photoId = given.photo.id;
          const { data: photo } = await api.GET("/v1/profiles/{userId}/photos/{photoId}", { params: { path: { userId, photoId } } });
          const image = await open(given.photo.key, userId, "photo", decode(photo!.blob));
          return name.length > 0 && bio.length > 0 && image.length > 0;
        };
        const engine: number[] = [];
        const raw: number[] = [];
        let complete = true;
        for (let round = 0; round < arg.rounds; round += 1) {
          harness.profiles.forgetPeerProfiles();
          let start = performance.now();
          const profiles = await Promise.all(arg.ids.map((id) => harness.profiles.peerProfile(id)));
          engine.push(performance.now() - start);
          complete &&= profiles.every((profile) => profile.name !== "" && profile.bio !== "" && profile.photo?.type === "image/jpeg");
          start = performance.now();
          const opened = await Promise.all(arg.ids.map(bare));
          raw.push(performance.now() - start);
          complete &&= opened.every(Boolean);
        }
        return { engine, raw, complete };
      },
      { ids: Object.keys(keys), keys, rounds: ROUNDS },
    );
    console.log(JSON.stringify({ peers: PEERS, photoBytes: jpeg.length, engineMs: median(timings.engine), rawMs: median(timings.raw), complete: timings.complete }));
  } finally {
    await world.close();
  }
}

await main();
