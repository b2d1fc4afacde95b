// The search panel: the chats, people and messages matching the query, drawn only where they can be seen.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useMemo, useRef } from "react";
import { formatListTime } from "../dates";
import type { Chat } from "../engine/chat";
import { searchMessages } from "../engine/archive-read";
import { searchUsers, type FoundUser } from "../engine/people";
import { translate } from "../i18n";
import type { MessageEntry } from "../message";
import { plainText } from "../text/plain-text";
import { useDelayedAnswer } from "./delayed-answer";
import { PeerRow } from "./PeerRow";
import { chatBadges, chatNaming, searchItems, type SearchItem } from "./search-results";
import { matchingChats, MESSAGE_RESULTS, MESSAGES_DELAY, panelStatus, PEOPLE_DELAY, searchPlan } from "./search-plan";
import { useProfileNames } from "./useProfileNames";
import { ROW_HEIGHT } from "./VirtualChatList";
import "./chat-list.css";
import "./search-panel.css";

export interface SearchPanelProps {
  /** The search field's text; the panel is shown while it is not blank. */
  query: string;
  /** Every chat of the list, in server order. */
  chats: readonly Chat[];
  onOpenChat: (chatId: string) => void;
  /** A found person is handled as a submitted user name. */
  onSubmitUsername: (username: string) => void;
  /** The chat menu of a matching chat, at a screen point. */
  onChatMenu?: (chatId: string, x: number, y: number) => void;
  /** Milliseconds for the time labels. */
  now?: number;
  searchers?: Searchers;
}

export interface Searchers {
  users: (query: string) => Promise<FoundUser[]>;
  messages: (chats: readonly Pick<Chat, "id">[], query: string, limit: number) => Promise<MessageEntry[]>;
}

const ENGINE_SEARCHERS: Searchers = { users: searchUsers, messages: searchMessages };
const HEADING_HEIGHT = 32;
const OVERSCAN = 8;
const FIRST_RECT = { width: 360, height: 720 };
const NO_PEOPLE: FoundUser[] = [];
const NO_MESSAGES: MessageEntry[] = [];

function ResultRow({ item, props }: { item: Exclude<SearchItem, { kind: "heading" }>; props: SearchPanelProps }) {
  const now = props.now ?? Date.now();
  switch (item.kind) {
    case "chat": {
      const { chat } = item;
      const anonymous = chatBadges(chat).anonymous !== undefined;
      return (
        <PeerRow
          {...chatNaming(chat)}
          preview=""
          previewOf={(name) => (chat.peer && !anonymous && name !== "" ? `@${chat.peer.username}` : "")}
          onClick={() => props.onOpenChat(chat.id)}
          onMenu={props.onChatMenu && ((x, y) => props.onChatMenu?.(chat.id, x, y))}
        />
      );
    }
    case "person": {
      const { user } = item;
      return (
        <PeerRow
          userId={user.id}
          badges={user.badges}
          nameOf={(name) => name || `@${user.username}`}
          preview=""
          previewOf={(name) => (name ? `@${user.username}` : "")}
          onClick={() => props.onSubmitUsername(user.username)}
        />
      );
    }
    case "message": {
      const { chat, entry } = item;
      return (
        <PeerRow
          {...chatNaming(chat)}
          preview={plainText(entry.text)}
          time={formatListTime(entry.at, now)}
          onClick={() => props.onOpenChat(chat.id)}
        />
      );
    }
  }
}

export function SearchPanel(props: SearchPanelProps) {
  const { query, chats } = props;
  const searchers = props.searchers ?? ENGINE_SEARCHERS;
  const plan = searchPlan(query);
  const chatsNow = useRef(chats);
  chatsNow.current = chats;

  const people = useDelayedAnswer(plan?.people ?? null, PEOPLE_DELAY, searchers.users, NO_PEOPLE);
  const messages = useDelayedAnswer(
    plan?.messages ? plan.match : null,
    MESSAGES_DELAY,
    (match) => searchers.messages(chatsNow.current, match, MESSAGE_RESULTS),
    NO_MESSAGES,
  );
  const names = useProfileNames(useMemo(() => chats.flatMap((chat) => (chat.peer ? [chat.peer.id] : [])), [chats]));
  const matched = useMemo(() => (plan ? matchingChats(chats, plan.match, (id) => names.get(id) || undefined) : []), [chats, plan?.match, names]);
  const items = searchItems(chats, matched, people.answer ?? NO_PEOPLE, messages.answer ?? NO_MESSAGES);

  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: (index) => (items[index]!.kind === "heading" ? HEADING_HEIGHT : ROW_HEIGHT),
    getItemKey: (index) => items[index]!.key,
    overscan: OVERSCAN,
    initialRect: FIRST_RECT,
  });
  if (!plan) return null;
  const status = panelStatus(items.length > 0, plan, people.waiting, !messages.waiting);

  return (
    <section className="tw-search-panel" aria-label={translate("Search results")}>
      {status !== "results" && (
        <p className="tw-search-status" role="status">
          {status === "searching" ? translate("Searching…") : translate("No results.")}
        </p>
      )}
      <div ref={scroller} className="tw-chat-list" role="list">
        <div className="tw-chat-list-space" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((virtual) => {
            const item = items[virtual.index]!;
            const height = item.kind === "heading" ? HEADING_HEIGHT : ROW_HEIGHT;
            return (
              <div
                key={item.key}
                role={item.kind === "heading" ? "presentation" : "listitem"}
                className="tw-chat-list-item"
                style={{ transform: `translateY(${virtual.start}px)`, height }}
              >
                {item.kind === "heading" ? <h3 className="tw-section-heading">{item.title}</h3> : <ResultRow item={item} props={props} />}
              </div>
            );
          })}
        </div>
      </div>
    </section>
  );
}
