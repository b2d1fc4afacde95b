// One run of plain text split at emoji codes, each drawn by the emoji renderer when it knows it
// (the message's custom references first, then symbol and 3D codes); in jumbo mode its pictographs
// drawn large and the rest left out.
import type { ReactNode } from "react";
import type { EmojiRef } from "../message";
import { EMOJI_CODE, isPictographic, visibleClusters } from "./emoji-codes";
import { emojiRenderer } from "./emoji-renderer";

export const TEXT_EMOJI_SIZE = 22;

export interface EmojiRunContext {
  /** Custom references by code name. */
  custom: ReadonlyMap<string, EmojiRef>;
  fromStaff?: boolean;
  onEmoji?: (ref: EmojiRef) => void;
  /** The size of drawn emoji (22 when not given). */
  size?: number;
  /** Jumbo mode: only the emoji are drawn. */
  jumbo?: boolean;
}

export function emojiRun(text: string, { custom, fromStaff, onEmoji, size = TEXT_EMOJI_SIZE, jumbo = false }: EmojiRunContext): ReactNode[] {
  const renderer = emojiRenderer();
  const parts: ReactNode[] = [];
  const plain = (chunk: string) => {
    if (!jumbo) return parts.push(chunk);
    for (const cluster of visibleClusters(chunk)) if (isPictographic(cluster)) parts.push(renderer.pictograph(cluster, size));
  };
  let at = 0;
  for (const match of text.matchAll(EMOJI_CODE)) {
    const name = match[1]!;
    const ref = renderer.drawsCustom ? custom.get(name) : undefined;
    const drawn = ref
      ? renderer.custom(ref, size, onEmoji && (() => onEmoji(ref)), fromStaff)
      : renderer.drawsCode(name)
        ? renderer.code(name, size)
        : undefined;
    if (drawn === undefined) continue;
    if (match.index > at) plain(text.slice(at, match.index));
    parts.push(drawn);
    at = match.index + match[0].length;
  }
  if (at < text.length) plain(text.slice(at));
  return parts.map((part, index) => <span key={index}>{part}</span>);
}
