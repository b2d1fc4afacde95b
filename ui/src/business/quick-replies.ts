// Quick replies: the owner's short texts, stored with the service sealed under a key derived from the
// history key, so only the owner's devices read them.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { deriveAesKey, IV_BYTES, sealJson, unsealJson } from "../crypto/sealing";
import { readHistoryKey } from "../history-key/vault-key";
import { withSession } from "../session/with-session";

export interface QuickReply {
  shortcut: string;
  text: string;
}

export const MAX_QUICK_REPLIES = 50;
export const MAX_SHORTCUT_CHARS = 32;
export const MAX_QUICK_REPLY_CHARS = 1000;
export const QUICK_REPLY_SUGGESTIONS = 8;
/** HKDF info and additional data of the sealed list. */
export const QUICK_REPLIES_LABEL = "tarnwick quick replies v1";
export const NO_HISTORY_KEY = "no history key";

export function quickRepliesKey(historyKey: Uint8Array): Promise<CryptoKey> {
  return deriveAesKey(historyKey, QUICK_REPLIES_LABEL);
}

async function historyKey(): Promise<Uint8Array> {
  const key = await readHistoryKey();
  if (!key) throw new Error(NO_HISTORY_KEY);
  return key;
}

/** The entries of an opened list that carry both texts. */
function repliesOf(value: unknown): QuickReply[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry: unknown) => {
    if (typeof entry !== "object" || entry === null) return [];
    const { shortcut, text } = entry as Record<string, unknown>;
    return typeof shortcut === "string" && typeof text === "string" ? [{ shortcut, text }] : [];
  });
}

export async function openQuickReplies(historyKey: Uint8Array, blob: string): Promise<QuickReply[]> {
  const bytes = base64url.decode(blob);
  const sealed = { iv: bytes.slice(0, IV_BYTES), ct: bytes.slice(IV_BYTES) };
  return repliesOf(await unsealJson(await quickRepliesKey(historyKey), QUICK_REPLIES_LABEL, sealed));
}

export async function sealQuickReplies(historyKey: Uint8Array, replies: QuickReply[]): Promise<string> {
  const { iv, ct } = await sealJson(await quickRepliesKey(historyKey), QUICK_REPLIES_LABEL, replies);
  const bytes = new Uint8Array(iv.length + ct.length);
  bytes.set(iv);
  bytes.set(ct, iv.length);
  return base64url.encode(bytes);
}

/**
 * The stored list; fails when it could not be fetched or opened. Only an answered empty or missing
 * `blob` is no replies, so a list that could not be read is never taken for an empty one.
 */
export async function readQuickReplies(): Promise<QuickReply[]> {
  const { blob } = await withSession(() => expectData(apiClient().GET("/v1/business/quick-replies")));
  if (!blob) return [];
  return openQuickReplies(await historyKey(), blob);
}

/** The stored list; any failure on the way is the empty list. */
export async function loadQuickReplies(): Promise<QuickReply[]> {
  try {
    return await readQuickReplies();
  } catch {
    return [];
  }
}

let kept: Promise<QuickReply[]> | undefined;

/** The list for the composer, loaded once per page and shared until a save. */
export function quickReplies(): Promise<QuickReply[]> {
  return (kept ??= loadQuickReplies());
}

/** Trimmed, one leading "/" off, cut to the limits; entries with an empty part dropped; the first 50. */
export function normaliseQuickReplies(list: QuickReply[]): QuickReply[] {
  return list
    .map(({ shortcut, text }) => ({
      shortcut: shortcut.trim().replace(/^\//, "").slice(0, MAX_SHORTCUT_CHARS),
      text: text.trim().slice(0, MAX_QUICK_REPLY_CHARS),
    }))
    .filter((reply) => reply.shortcut !== "" && reply.text !== "")
    .slice(0, MAX_QUICK_REPLIES);
}

/** Stores the normalised list (an empty one as the empty `blob`); the composer then reads it anew. */
export async function saveQuickReplies(list: QuickReply[]): Promise<void> {
  const replies = normaliseQuickReplies(list);
  const blob = replies.length === 0 ? "" : await sealQuickReplies(await historyKey(), replies);
  await withSession(() => expectData(apiClient().PUT("/v1/business/quick-replies", { body: { blob } })));
  kept = undefined;
}

/** The replies offered for a composer text: "/" and letters, digits, "_" or "-"; at most 8. */
export function matchQuickReplies(replies: QuickReply[], composerText: string): QuickReply[] {
  if (replies.length === 0 || !/^\/[\p{L}\p{N}_-]*$/u.test(composerText)) return [];
  const query = composerText.slice(1).toLowerCase();
  return replies.filter((reply) => reply.shortcut.toLowerCase().startsWith(query)).slice(0, QUICK_REPLY_SUGGESTIONS);
}
