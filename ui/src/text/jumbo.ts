// Whether a text is only one to three emoji, drawn large.
import type { EmojiRef } from "../message";
import { EMOJI_CODE, isPictographic, visibleClusters } from "./emoji-codes";
import type { EmojiRenderer } from "./emoji-renderer";

export type JumboSize = 44 | 36;

/** 44 for one emoji, 36 for two or three, else undefined (emoji then stay at the text's 22). */
export function jumboSize(text: string, emoji: readonly EmojiRef[], renderer: EmojiRenderer): JumboSize | undefined {
  const custom = new Set(renderer.drawsCustom ? emoji.map((ref) => ref.c) : []);
  let count = 0;
  for (const [, name] of text.matchAll(EMOJI_CODE)) {
    if (!custom.has(name!) && !renderer.drawsCode(name!)) return undefined;
    count += 1;
  }
  const clusters = visibleClusters(text.replace(EMOJI_CODE, " "));
  if (!clusters.every(isPictographic)) return undefined;
  count += clusters.length;
  if (count === 1) return 44;
  if (count === 2 || count === 3) return 36;
  return undefined;
}
