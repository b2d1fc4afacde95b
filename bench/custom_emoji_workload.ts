// The custom emoji benchmark's workload, the same in its Chromium and WebKitGTK halves: 20 packs of 10 emoji
// each, sealed as the packs pane seals them and stored on the local service by their maker, and a thread of
// messages carrying references to all 200 of them.
import { createCipheriv, randomBytes, randomUUID } from "node:crypto";

export const PACKS = 20;
export const PER_PACK = 10;
/** References a message may carry. */
export const PER_MESSAGE = 30;

export interface EmojiRef {
  c: string;
  p: string;
  i: string;
  k: string;
}

export interface ThreadMessage {
  text: string;
  refs: EmojiRef[];
}

/** IV, then AES-256-GCM of the bytes under the pack key with the label as additional data, as base64url. */
function seal(key: Buffer, label: string, plain: Buffer): string {
  const iv = randomBytes(12);
  const cipher = createCipheriv("aes-256-gcm", key, iv).setAAD(Buffer.from(label));
  return Buffer.concat([iv, cipher.update(plain), cipher.final(), cipher.getAuthTag()]).toString("base64url");
}

/** Stores the maker's packs, each emoji of them the prepared image; answers a reference to every emoji. */
export async function storePacks(apiBase: string, accessToken: string, image: Buffer): Promise<EmojiRef[]> {
  const post = async (path: string, body: unknown) => {
    const response = await fetch(apiBase + path, {
      method: "POST",
      headers: { Authorization: `Bearer ${accessToken}`, "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`POST ${path}: ${response.status} ${await response.text()}`);
  };
  const refs: EmojiRef[] = [];
  for (let n = 0; n < PACKS; n += 1) {
    const key = randomBytes(32);
    const id = randomUUID();
    const items = Array.from({ length: PER_PACK }, (_, index) => ({ id: randomUUID(), name: `p${n}_e${index}` }));
    const manifest = { title: `Pack ${n}`, items };
    await post("/v1/emoji/packs", { id, manifest: seal(key, `tarnwick emoji manifest v1 ${id}`, Buffer.from(JSON.stringify(manifest))) });
    for (const item of items) {
      await post(`/v1/emoji/packs/${id}/items`, { id: item.id, blob: seal(key, `tarnwick emoji v1 ${id} ${item.id}`, image) });
      refs.push({ c: item.name, p: id, i: item.id, k: key.toString("base64url") });
    }
  }
  return refs;
}

/** The thread: the references in order, at most `PER_MESSAGE` to a message, each written as its code. */
export function threadOf(refs: readonly EmojiRef[]): ThreadMessage[] {
  const messages: ThreadMessage[] = [];
  for (let at = 0; at < refs.length; at += PER_MESSAGE) {
    const part = refs.slice(at, at + PER_MESSAGE);
    messages.push({ text: part.map((ref) => `:${ref.c}:`).join(" "), refs: part });
  }
  return messages;
}
