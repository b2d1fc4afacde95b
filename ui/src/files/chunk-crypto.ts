// Chunk sealing of files: AES-256-GCM under the file's key, each chunk bound to its file, position and whether it is
// the last one.
import { CHUNK_PLAIN_BYTES } from "./limits";

const TAG_BYTES = 16;

/** How many chunks a file of `size` plain bytes takes, and its whole size sealed. */
export function fileChunks(size: number): { chunks: number; cipherSize: number } {
  const chunks = Math.max(1, Math.ceil(size / CHUNK_PLAIN_BYTES));
  return { chunks, cipherSize: size + TAG_BYTES * chunks };
}

/** The sealed length chunk `index` must have in a file of `size` plain bytes. */
export function chunkCipherLength(size: number, index: number): number {
  const { chunks } = fileChunks(size);
  const plain = index < chunks - 1 ? CHUNK_PLAIN_BYTES : size - CHUNK_PLAIN_BYTES * (chunks - 1);
  return plain + TAG_BYTES;
}

export interface ChunkPlace {
  fileId: string;
  index: number;
  last: boolean;
}

/** A file key for sealing or opening: raw, not extractable, for AES-GCM only. */
export const importFileKey = (key: Uint8Array<ArrayBuffer>, use: "encrypt" | "decrypt"): Promise<CryptoKey> =>
  crypto.subtle.importKey("raw", key, { name: "AES-GCM" }, false, [use]);

function parameters({ fileId, index, last }: ChunkPlace): AesGcmParams {
  const iv = new Uint8Array(12);
  new DataView(iv.buffer).setBigUint64(4, BigInt(index));
  const additionalData = new TextEncoder().encode(`tarnwick file v1 ${fileId} ${index} ${last ? "last" : "more"}`);
  return { name: "AES-GCM", iv, additionalData };
}

export async function sealChunk(key: CryptoKey, place: ChunkPlace, plain: Uint8Array<ArrayBuffer>): Promise<Uint8Array<ArrayBuffer>> {
  return new Uint8Array(await crypto.subtle.encrypt(parameters(place), key, plain));
}

/** The plain bytes; throws the platform's error when the chunk does not open in this place. */
export function openChunk(key: CryptoKey, place: ChunkPlace, sealed: Uint8Array<ArrayBuffer>): Promise<ArrayBuffer> {
  return crypto.subtle.decrypt(parameters(place), key, sealed);
}
