// A chat's message list: the cache while the first archive page loads, then the page, live events,
// and the cache written 800 ms after the last change.
import { useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { translate } from "../i18n";
import type { MessageEntry } from "../message";
import type { ChatOperations } from "./operations";

export const CACHE_WRITE_MS = 800;

export interface ChatMessages {
  entries: MessageEntry[];
  setEntries: Dispatch<SetStateAction<MessageEntry[]>>;
  /** The first archive page arrived, or failed. */
  settled: boolean;
  loadError: string;
}

/** Replaces the entry with the same id, else appends it. */
export function withEntry(entries: readonly MessageEntry[], entry: MessageEntry): MessageEntry[] {
  const index = entries.findIndex((held) => held.messageId === entry.messageId);
  if (index < 0) return [...entries, entry];
  const next = [...entries];
  next[index] = entry;
  return next;
}

/** Without the message and every change aimed at it. */
export const withoutMessage = (entries: readonly MessageEntry[], messageId: string): MessageEntry[] =>
  entries.filter((entry) => entry.messageId !== messageId && entry.op?.target !== messageId);

/** `waiting`: entries shown from the opening on, such as texts that wait for this device to join. */
export function useChatMessages(chatId: string, ops: ChatOperations, live: () => boolean, waiting: () => MessageEntry[]): ChatMessages {
  const [entries, setEntries] = useState<MessageEntry[]>(waiting);
  const [loaded, setLoaded] = useState(false);
  const [settled, setSettled] = useState(false);
  const [loadError, setLoadError] = useState("");
  const cacheShown = useRef(false);
  const cachedIds = useRef(new Set<string>());
  const pageArrived = useRef(false);

  useEffect(() => {
    ops.cachedMessages(chatId).then(
      (cached) => {
        if (!live() || pageArrived.current || !cached || cached.length === 0) return;
        setEntries((shown) => {
          if (shown.length > 0) return shown;
          cacheShown.current = true;
          cachedIds.current = new Set(cached.map((entry) => entry.messageId));
          return cached;
        });
      },
      () => undefined,
    );
    ops.firstPage(chatId).then(
      (page) => {
        if (!live()) return;
        pageArrived.current = true;
        // The page replaces the cache; pending texts and what arrived meanwhile stay.
        setEntries((shown) => {
          const ids = new Set(page.map((entry) => entry.messageId));
          return [...page, ...shown.filter((entry) => !ids.has(entry.messageId) && !cachedIds.current.has(entry.messageId))];
        });
        setLoaded(true);
        setSettled(true);
      },
      () => {
        if (!live()) return;
        if (!cacheShown.current) setLoadError(translate("Could not load this chat."));
        setSettled(true);
      },
    );
    return ops.subscribe({
      message: (entry) => entry.chatId === chatId && setEntries((shown) => withEntry(shown, entry)),
      revoked: ({ chatId: from, messageId }) => from === chatId && setEntries((shown) => withoutMessage(shown, messageId)),
      cleared: ({ chatId: from }) => from === chatId && setEntries([]),
    });
  }, [chatId, ops, live]);

  useEffect(() => {
    if (!loaded) return;
    const timer = setTimeout(() => void ops.writeChatCache(chatId, entries).catch(() => undefined), CACHE_WRITE_MS);
    return () => clearTimeout(timer);
  }, [chatId, ops, loaded, entries]);

  return { entries, setEntries, settled, loadError };
}
