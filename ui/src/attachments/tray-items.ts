// The send tray's list: at most MAX_FILES in all, moved one place or dragged, and the options of its photos.
import { MAX_FILES } from "../message";
import type { PhotoQuality } from "../files/prepare-attachment";

export interface TrayOptions {
  quality: PhotoQuality;
  spoiler: boolean;
  once: boolean;
}

export const DEFAULT_TRAY_OPTIONS: TrayOptions = { quality: "standard", spoiler: false, once: false };

/** How many of the offered files fit beside those held, and whether some were left out. */
export function roomFor(held: number, offered: number): { take: number; refused: boolean } {
  const take = Math.max(0, Math.min(offered, MAX_FILES - held));
  return { take, refused: take < offered };
}

/** The list with the item at `from` placed at `to`. */
export function moved<T>(items: readonly T[], from: number, to: number): T[] {
  if (from === to || from < 0 || from >= items.length || to < 0 || to >= items.length) return [...items];
  const next = [...items];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item!);
  return next;
}

/** "Original file" keeps the files as they are: no spoiler, no view-once. */
export function withQuality(options: TrayOptions, quality: PhotoQuality): TrayOptions {
  return quality === "file" ? { quality, spoiler: false, once: false } : { ...options, quality };
}
