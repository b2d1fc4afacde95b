// The drawing of emoji in texts and beside names. The emoji views set the renderer; until then
// symbol, 3D and custom codes stay text, pictographs are the characters they are, and no emoji
// status is drawn.
import type { ReactNode } from "react";
import type { EmojiRef } from "../message";

export interface EmojiRenderer {
  /** A symbol or 3D emoji code (its name, without colons) that this renderer draws. */
  drawsCode(name: string): boolean;
  /** Whether custom pack emoji are drawn at all. */
  drawsCustom: boolean;
  code(name: string, size: number): ReactNode;
  custom(ref: EmojiRef, size: number, onClick?: () => void, fromStaff?: boolean): ReactNode;
  pictograph(cluster: string, size: number): ReactNode;
  /** An emoji status beside a name, when its rule accepts the value; null for none. */
  status(value: string, size: number, glow: boolean): ReactNode;
}

const TEXT_ONLY: EmojiRenderer = {
  drawsCode: () => false,
  drawsCustom: false,
  code: (name) => `:${name}:`,
  custom: (ref) => `:${ref.c}:`,
  pictograph: (cluster) => cluster,
  status: () => null,
};

let current: EmojiRenderer = TEXT_ONLY;

export function emojiRenderer(): EmojiRenderer {
  return current;
}

export function setEmojiRenderer(renderer: EmojiRenderer): void {
  current = renderer;
}
