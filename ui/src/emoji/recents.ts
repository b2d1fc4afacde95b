// The page's recent emoji: every picker shares one list, most recent first, kept in memory only.
import { useSyncExternalStore } from "react";

export const MAX_RECENT_EMOJI = 40;

let recentEmoji: readonly string[] = [];
const listeners = new Set<() => void>();

export function getRecentEmoji(): readonly string[] {
  return recentEmoji;
}

/** Puts the value first, dropping an older copy and whatever falls beyond the 40th. */
export function addRecentEmoji(value: string): void {
  recentEmoji = [value, ...recentEmoji.filter((recent) => recent !== value)].slice(0, MAX_RECENT_EMOJI);
  for (const listener of listeners) listener();
}

/** Empties the list, as a page load does. */
export function clearRecentEmoji(): void {
  recentEmoji = [];
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useRecentEmoji(): readonly string[] {
  return useSyncExternalStore(subscribe, getRecentEmoji);
}
