// A test-only page with the chat list and the search panel over 1,000 synthetic chats, for the chat-list
// benchmark to drive through `window.velmorHarness`; each figure has a plain list of the same rows beside it.
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import type { ReactNode } from "react";
import { listRows, type RowActions } from "../../src/app-shell/chat-rows";
import { folderExtras } from "../../src/app-shell/folders";
import { orderedChats } from "../../src/app-shell/list-order";
import { RowCache } from "../../src/app-shell/row-cache";
import type { RowState } from "../../src/app-shell/row-fields";
import { emptyShellData, type ShellData } from "../../src/app-shell/shell-store";
import { ME, PERSONA, testChat } from "../../src/app-shell/testing";
import { matchingChats } from "../../src/app-shell/search-plan";
import { SearchPanel, type Searchers } from "../../src/app-shell/SearchPanel";
import { unreadCount, type UnreadState } from "../../src/app-shell/unread";
import { VirtualChatList, type ListEntry, type ListRow } from "../../src/app-shell/VirtualChatList";
import { ChatRow } from "../../src/chat-row";
import type { Chat } from "../../src/engine/chat";
import { mountPage } from "../../src/layout/mountPage";
import type { MessageEntry } from "../../src/message";

export interface ChatListHarness {
  /** Milliseconds to compute the rows and draw the list (virtualised or plain) into an empty stage, laid out. */
  firstRender(kind: ListKind): number;
  /** Milliseconds from one arriving message to the list drawn again, laid out. */
  arrival(kind: ListKind): number;
  /** Milliseconds from one search-field change to the results drawn, laid out. */
  keystroke(kind: ListKind, query: string): number;
  /** Milliseconds of each scripted scroll step's work (scroll handling, rendering, layout), one step a frame. */
  scroll(kind: ListKind, steps: number, stepPx: number): Promise<{ costs: number[]; covered: boolean }>;
  /** Milliseconds to compute the 1,000 rows alone (order, unread counts, previews, times). */
  rowsOnly(): number;
  reset(): void;
  /** Arrivals, keystrokes and the scroll, for both lists. */
  measureLater(): Promise<LaterFigures>;
}

export type ListKind = "real" | "plain";

export interface Pair {
  real: number;
  plain: number;
}

/** Everything but the first render, measured on one page: medians and p95s in milliseconds. */
export interface LaterFigures {
  arrival: Pair;
  arrivalP95: Pair;
  keystroke: Pair;
  keystrokeP95: Pair;
  scrollP95: Pair;
  /** After the scripted scroll the real list had drawn rows over the whole visible box. */
  scrollCovered: boolean;
  keystrokes: number;
  rows: number;
}

/** What a user types, one search per text; every prefix is one keystroke. */
const TYPED = ["user_12", "@user_4", "quiet", "saved", "zzqx"];
const KINDS: ListKind[] = ["real", "plain"];
const ROUNDS = 5;
const ARRIVALS = 40;
const WARM_ARRIVALS = 5;
const SCROLL_STEPS = 240;
const WARM_STEPS = 10;
const SCROLL_PX = 48;

const CHATS = 1000;
const ENTRIES = 50;
const NOW = Date.UTC(2026, 2, 2, 12);
const MINUTE = 60_000;
const SINCE = NOW - 1000 * 60 * MINUTE;

const chats: Chat[] = Array.from({ length: CHATS }, (_, i) => {
  const persona = i % 17 === 0;
  return testChat(`00000000-0000-4000-8000-${String(100000 + i).padStart(12, "0")}`, {
    as: persona ? PERSONA : null,
    me: persona ? PERSONA : ME,
    kind: i === 0 ? "self" : "direct",
    autoDeleteSeconds: i % 23 === 0 ? 86_400 : 0,
    pinned: i % 97 === 1,
    markedUnread: i % 41 === 0,
    mutedUntil: i % 11 === 0 ? "2036-01-01T00:00:00.000Z" : null,
    peer: i === 0 ? null : { id: `user-${i}`, username: `user_${i}`, badges: i % 13 === 0 ? { verified: true } : i % 29 === 0 ? { anonymous: `Quiet Fox ${i}` } : {} },
  });
});

function entriesOf(chat: Chat, index: number): MessageEntry[] {
  return Array.from({ length: ENTRIES }, (_, n) => ({
    messageId: `${chat.id}-${n}`,
    chatId: chat.id,
    from: n % 3 === 0 ? chat.me : (chat.peer?.id ?? chat.me),
    at: NOW - ((index * 7919) % 100_000) * MINUTE + n * MINUTE,
    text: `message ${n} in chat ${index}: **hello** there, see https://example.org/${n}`,
  }));
}

let recent: Record<string, MessageEntry[]> = Object.fromEntries(chats.map((chat, index) => [chat.id, entriesOf(chat, index)]));
let arrivals = 0;
const isOwn = (userId: string) => userId === ME || userId === PERSONA;
const ignore = () => undefined;

const MARKS = {};
const TYPING = {};
const requests = emptyShellData("bench").requests;
const online = (id: string) => id.endsWith("7");
const actions: RowActions = {
  openChat: ignore,
  openSaved: ignore,
  openOfficial: ignore,
  openArchived: ignore,
  chatMenu: ignore,
  unread: (chat) => unreadCount(chat, { chats, recent, marks: MARKS, since: SINCE, isOwn, openChat: null } satisfies UnreadState),
};
/** The real list's rows are kept across changes as the chats page keeps them; a fresh page starts empty. */
let kept = new RowCache<ListRow>();

/** The rows as the chats page computes them: order, folder extras, fields and unread counts; `cache` holds
 * the rows of unchanged chats (a new one for the plain list, which makes every row each time); a row's fields
 * are made when it is drawn. */
function rows(from: readonly Chat[] = chats, cache = new RowCache<ListRow>()): ListEntry[] {
  const data: ShellData = { ...emptyShellData("bench"), chats: [...from], listArrived: true, recent, since: SINCE };
  const state: RowState = { recent, marks: MARKS, requests, typing: TYPING, online, isOwn, now: NOW };
  const extras = folderExtras(from, requests, "main", 0);
  return listRows(orderedChats(from, recent, "main"), extras, data, state, actions, cache);
}

/** Every row made and drawn. */
function PlainList({ rows: shown }: { rows: readonly ListEntry[] }) {
  return (
    <div className="tw-chat-list" role="list">
      {shown.map(({ key, row }) => {
        const { profileOf: _profile, nameOf: _name, ...fields } = row();
        return (
          <div key={key} role="listitem">
            <ChatRow {...fields} />
          </div>
        );
      })}
    </div>
  );
}

const searchers: Searchers = { users: () => new Promise(ignore), messages: () => new Promise(ignore) };

const stage = document.createElement("div");
stage.style.cssText = "width:360px;height:720px;display:flex;flex-direction:column;position:relative";
document.body.append(stage);
let root: Root | null = null;

/** Milliseconds to make the node (its rows computed) and draw it, laid out. */
function draw(make: () => ReactNode): number {
  root ??= createRoot(stage);
  const start = performance.now();
  const node = make();
  flushSync(() => root!.render(node));
  void stage.offsetHeight;
  return performance.now() - start;
}

const list = (kind: ListKind) => () => (kind === "real" ? <VirtualChatList rows={rows(chats, kept)} label="Chats" /> : <PlainList rows={rows()} />);

const nextFrame = () => new Promise<number>((done) => requestAnimationFrame(done));

const lists: Omit<ChatListHarness, "measureLater"> = {
  firstRender: (kind) => draw(list(kind)),
  arrival(kind) {
    const chat = chats[1 + (arrivals % (CHATS - 1))]!;
    arrivals += 1;
    const entry: MessageEntry = { messageId: `arrival-${arrivals}`, chatId: chat.id, from: chat.peer?.id ?? ME, at: NOW + arrivals, text: `arrival ${arrivals}` };
    return draw(() => {
      recent = { ...recent, [chat.id]: [...recent[chat.id]!, entry] };
      return list(kind)();
    });
  },
  keystroke(kind, query) {
    if (kind === "real") {
      return draw(() => <SearchPanel query={query} chats={chats} searchers={searchers} onOpenChat={ignore} onSubmitUsername={ignore} now={NOW} />);
    }
    return draw(() => <PlainList rows={rows(matchingChats(chats, query.trim().toLowerCase().replace(/^@/, ""), () => undefined))} />);
  },
  async scroll(kind, steps, stepPx) {
    draw(list(kind));
    const scroller = stage.querySelector<HTMLElement>(".tw-chat-list")!;
    scroller.scrollTop = 0;
    await nextFrame();
    const costs: number[] = [];
    for (let step = 0; step < steps; step += 1) {
      await nextFrame();
      const start = performance.now();
      scroller.scrollTop += stepPx;
      scroller.dispatchEvent(new Event("scroll"));
      void stage.offsetHeight;
      costs.push(performance.now() - start);
    }
    const top = scroller.scrollTop;
    const drawn = [...stage.querySelectorAll<HTMLElement>("[role=listitem]")].map((item) => item.getBoundingClientRect().top - scroller.getBoundingClientRect().top);
    const covered = top > 0 && drawn.some((at) => at <= 0) && drawn.some((at) => at >= scroller.clientHeight - 80);
    return { costs, covered };
  },
  rowsOnly() {
    const start = performance.now();
    for (const entry of rows()) entry.row();
    return performance.now() - start;
  },
  reset() {
    root?.unmount();
    root = null;
    kept = new RowCache<ListRow>();
  },
};
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))]!;
const pairOf = (of: (kind: ListKind) => number): Pair => ({ real: of("real"), plain: of("plain") });

async function measureLater(): Promise<LaterFigures> {
  const arrivalTimes: Record<ListKind, number[]> = { real: [], plain: [] };
  const keyTimes: Record<ListKind, number[]> = { real: [], plain: [] };
  const scrollTimes: Record<ListKind, number[]> = { real: [], plain: [] };
  let covered = false;
  const prefixes = TYPED.flatMap((text) => Array.from({ length: text.length }, (_, at) => text.slice(0, at + 1)));
  for (const kind of KINDS) {
    lists.reset();
    lists.firstRender(kind);
    arrivalTimes[kind] = Array.from({ length: ARRIVALS + WARM_ARRIVALS }, () => lists.arrival(kind)).slice(WARM_ARRIVALS);
    lists.reset();
    for (let round = 0; round < ROUNDS; round++) {
      for (const query of prefixes) {
        const time = lists.keystroke(kind, query);
        if (round > 0) keyTimes[kind].push(time);
      }
    }
    lists.reset();
    const scrolled = await lists.scroll(kind, SCROLL_STEPS + WARM_STEPS, SCROLL_PX);
    scrollTimes[kind] = scrolled.costs.slice(WARM_STEPS);
    if (kind === "real") covered = scrolled.covered;
  }
  return {
    arrival: pairOf((kind) => median(arrivalTimes[kind])),
    arrivalP95: pairOf((kind) => p95(arrivalTimes[kind])),
    keystroke: pairOf((kind) => median(keyTimes[kind])),
    keystrokeP95: pairOf((kind) => p95(keyTimes[kind])),
    scrollP95: pairOf((kind) => p95(scrollTimes[kind])),
    scrollCovered: covered,
    keystrokes: keyTimes.real.length,
    rows: median(Array.from({ length: 9 }, () => lists.rowsOnly())),
  };
}

const harness: ChatListHarness = { ...lists, measureLater };
(window as unknown as { velmorHarness: ChatListHarness }).velmorHarness = harness;

/** In a bare WebKitGTK window the page measures by itself: "?first=<kind>" or "?later", told back to the window. */
type BenchWindow = { webkit?: { messageHandlers?: { bench?: { postMessage(text: string): void } } } };
async function measureForTheWindow(params: URLSearchParams): Promise<void> {
  const report = (window as unknown as BenchWindow).webkit?.messageHandlers?.bench;
  if (!report) return;
  const first = params.get("first");
  await new Promise((done) => requestAnimationFrame(done));
  if (first === "real" || first === "plain") report.postMessage(JSON.stringify({ firstRender: harness.firstRender(first) }));
  else if (params.has("later")) report.postMessage(JSON.stringify(await harness.measureLater()));
}

mountPage(<p>Chat-list harness</p>);
void measureForTheWindow(new URLSearchParams(location.search));
