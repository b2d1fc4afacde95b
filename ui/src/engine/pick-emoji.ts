// The custom emoji a text carries: those it uses, each once, none with a pack key in an anonymous chat.
import { MAX_EMOJI, type EmojiRef } from "../message";
import type { Chat } from "./chat";

export function pickEmoji(chat: Pick<Chat, "as">, text: string, emoji: readonly EmojiRef[]): EmojiRef[] {
  const kept: EmojiRef[] = [];
  const codes = new Set<string>();
  for (const reference of emoji) {
    if (kept.length === MAX_EMOJI) break;
    if (chat.as !== null && reference.k !== undefined) continue;
    if (codes.has(reference.c) || !text.includes(`:${reference.c}:`)) continue;
    codes.add(reference.c);
    kept.push(reference);
  }
  return kept;
}
