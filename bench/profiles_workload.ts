// The profiles benchmark's workload, the same in its Chromium and WebKitGTK halves: 200 peers, each with a name,
// a bio and a 640 px photo sealed as the profile store seals them and stored on the local service, and the keys
// they shared with the reader.
import { createCipheriv, randomBytes } from "node:crypto";

export const PEERS = 200;
export const ROUNDS = 5;

export interface PeerKeys {
  name: string;
  bio: string;
  photo: { id: string; key: string };
}

export interface PeerAccount {
  userId: string;
  accessToken: string;
}

/** A sealed segment as the profile store writes it: 0x01, salt, IV, AES-256-GCM under the segment's key. */
function seal(key: Buffer, userId: string, segment: string, plain: Buffer): string {
  const iv = randomBytes(12);
  const cipher = createCipheriv("aes-256-gcm", key, iv).setAAD(Buffer.from(`tarnwick profile v1 ${userId} ${segment}`));
  const sealed = Buffer.concat([cipher.update(plain), cipher.final(), cipher.getAuthTag()]);
  return Buffer.concat([Buffer.from([1]), randomBytes(16), iv, sealed]).toString("base64url");
}

/** Stores each peer's sealed name, bio and photo on the service; answers the keys by user id. */
export async function storePeerProfiles(apiBase: string, peers: readonly PeerAccount[], jpeg: Buffer): Promise<Record<string, PeerKeys>> {
  const keys: Record<string, PeerKeys> = {};
  for (const [n, peer] of peers.entries()) {
    const send = async (method: string, path: string, blob: string) => {
      const response = await fetch(apiBase + path, {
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
  return keys;
}

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
