// A test-only page with the real chat view over 10,000 synthetic entries (texts of mixed lengths,
// replies, reactions, edits and pins) on a fake engine, for the chat view benchmark to drive through
// `window.velmorHarness`; each figure has a plain list of the same texts beside it, and the safety
// number has the same digests through Web Crypto beside it.
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import type { ReactNode } from "react";
import { ChatView } from "../../src/chat-view/ChatView";
import { fakeOperations, type FakeOperations } from "../../src/chat-view/fake-operations";
import { ChatOperationsContext } from "../../src/chat-view/operations";
import { userSafetyDigits } from "../../src/chat-view/safety-digits";
import { testChat } from "../../src/app-shell/testing";
import type { Chat } from "../../src/engine/chat";
import { mountPage } from "../../src/layout/mountPage";
import type { MessageEntry } from "../../src/message";

export type ViewKind = "real" | "plain";

export interface Pair {
  real: number;
  plain: number;
}

export interface ChatViewFigures {
  /** Fold and first render of the whole list, laid out (median of rounds). */
  firstRender: Pair;
  /** One arriving message drawn, laid out (median and p95). */
  arrival: Pair;
  arrivalP95: Pair;
  /** From a click on the newest message's quote to the oldest message drawn. */
  jump: Pair;
  /** The p95 of a scripted scroll's steps, one a frame. */
  scrollP95: Pair;
  /** After the scroll the real thread had drawn messages over its visible box. */
  scrollCovered: boolean;
  /** One user's safety digits (3 device keys) beside the same 5200 SHA-512 digests through Web Crypto. */
  safety: { real: number; plain: number };
  entries: number;
}

export interface ChatViewBenchHarness {
  measure(): Promise<ChatViewFigures>;
}

const ENTRIES = 10_000;
const ROUNDS = 5;
const ARRIVALS = 30;
const WARM = 5;
const SCROLL_STEPS = 200;
const SCROLL_PX = 48;
const SAFETY_ROUNDS = 5;
const ME = "00000000-0000-4000-8000-000000000001";
const PEER = "00000000-0000-4000-8000-000000000002";
const CHAT_ID = "00000000-0000-4000-8000-000000000100";
const START = Date.UTC(2026, 0, 1, 8);
const WORDS = "the river meeting noon see you there bring the maps and the keys we walk along the north bank".split(" ");

const chat: Chat = testChat(CHAT_ID, { me: ME, peer: { id: PEER, username: "river_friend", badges: {} } });

const idOf = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`;
const textOf = (n: number) => Array.from({ length: 3 + ((n * 7) % 40) }, (_, w) => WORDS[(n + w) % WORDS.length]).join(" ");

/** Texts with a reply every 7th (the newest quoting the oldest), and reactions, edits and pins among them. */
function synthetic(): MessageEntry[] {
  const entries: MessageEntry[] = [];
  let n = 0;
  while (entries.length < ENTRIES - 1) {
    const at = START + n * 45_000;
    const from = n % 3 === 0 ? ME : PEER;
    const messageId = idOf(n + 1);
    const entry: MessageEntry = { messageId, chatId: CHAT_ID, from, at, text: textOf(n) };
    if (n % 7 === 6) entry.reply = { id: idOf(n - 5), from: PEER, text: textOf(n - 6).slice(0, 40) };
    entries.push(entry);
    const target = idOf(n + 1);
    if (n % 5 === 0) entries.push({ messageId: `${messageId}-r`, chatId: CHAT_ID, from: PEER, at: at + 1, text: "", op: { kind: "react", target, emoji: "👍", on: true } });
    if (n % 11 === 0 && from === ME) entries.push({ messageId: `${messageId}-e`, chatId: CHAT_ID, from, at: at + 2, text: "", op: { kind: "edit", target, text: `${textOf(n)} (edited)` } });
    if (n % 997 === 0) entries.push({ messageId: `${messageId}-p`, chatId: CHAT_ID, from: ME, at: at + 3, text: "", op: { kind: "pin", target, on: true } });
    n += 1;
  }
  entries.length = ENTRIES - 1;
  entries.push({ messageId: idOf(999_999), chatId: CHAT_ID, from: PEER, at: START + n * 45_000, text: "about the first thing you said", reply: { id: idOf(1), from: ME, text: textOf(0) } });
  return entries;
}

const entries = synthetic();
const stage = document.createElement("div");
stage.style.cssText = "width:720px;height:720px;display:flex;position:relative";
document.body.append(stage);
let root: Root | null = null;
let ops: FakeOperations = fakeOperations(entries);
let plainEntries: MessageEntry[] = entries;

const nextFrame = () => new Promise<number>((done) => requestAnimationFrame(done));

/** Resolves once the selector matches in the stage, laid out; answers the milliseconds since `start`. */
function drawnAfter(start: number, selector: string): Promise<number> {
  return new Promise((done) => {
    const check = () => {
      if (!stage.querySelector(selector)) return false;
      void stage.offsetHeight;
      done(performance.now() - start);
      return true;
    };
    if (check()) return;
    const observer = new MutationObserver(() => check() && observer.disconnect());
    observer.observe(stage, { childList: true, subtree: true });
  });
}

function PlainList({ shown }: { shown: readonly MessageEntry[] }) {
  return (
    <div className="tw-chat-thread" style={{ flex: 1, overflowY: "auto" }}>
      {shown.map((entry) => (
        <div key={entry.messageId} id={`p-${entry.messageId}`} className="tw-msg">
          <div className="tw-msg-bubble">{entry.text}</div>
        </div>
      ))}
    </div>
  );
}

function render(node: ReactNode): void {
  root ??= createRoot(stage);
  flushSync(() => root!.render(node));
}

function reset(): void {
  root?.unmount();
  root = null;
  ops = fakeOperations(entries);
  plainEntries = entries;
}

const realView = () => (
  <ChatOperationsContext.Provider value={ops}>
    <ChatView chat={chat} myId={ME} typingAt={0} peerRead={0} peerDelivered={0} readAt={Date.now()} request={null} onBack={() => undefined} onChanged={() => undefined} onForward={() => undefined} />
  </ChatOperationsContext.Provider>
);

async function firstRender(kind: ViewKind): Promise<number> {
  reset();
  await nextFrame();
  const start = performance.now();
  if (kind === "plain") {
    render(<PlainList shown={plainEntries.filter((entry) => !entry.op)} />);
    void stage.offsetHeight;
    return performance.now() - start;
  }
  render(realView());
  return drawnAfter(start, "[role=article]");
}

let arrivals = 0;
async function arrival(kind: ViewKind): Promise<number> {
  arrivals += 1;
  const entry: MessageEntry = { messageId: idOf(500_000 + arrivals), chatId: CHAT_ID, from: PEER, at: Date.now() + arrivals, text: `arrival ${arrivals}` };
  await nextFrame();
  const start = performance.now();
  if (kind === "plain") {
    plainEntries = [...plainEntries, entry];
    render(<PlainList shown={plainEntries.filter((each) => !each.op)} />);
    void stage.offsetHeight;
    return performance.now() - start;
  }
  ops.raise.message(entry);
  return drawnAfter(start, `[id="m-${entry.messageId}"]`);
}

async function jump(kind: ViewKind): Promise<number> {
  await firstRender(kind);
  await nextFrame();
  await nextFrame();
  const start = performance.now();
  if (kind === "plain") {
    stage.querySelector(`[id="p-${idOf(1)}"]`)?.scrollIntoView({ block: "center" });
    void stage.offsetHeight;
    return performance.now() - start;
  }
  stage.querySelector<HTMLElement>(`[id="m-${idOf(999_999)}"] .tw-chat-quote`)!.click();
  return drawnAfter(start, `[id="m-${idOf(1)}"]`);
}

async function scroll(kind: ViewKind): Promise<{ costs: number[]; covered: boolean }> {
  await firstRender(kind);
  await nextFrame();
  const scroller = stage.querySelector<HTMLElement>(".tw-chat-thread")!;
  scroller.scrollTop = scroller.scrollHeight;
  await nextFrame();
  const costs: number[] = [];
  for (let step = 0; step < SCROLL_STEPS + WARM; step += 1) {
    await nextFrame();
    const begin = performance.now();
    scroller.scrollTop -= SCROLL_PX;
    scroller.dispatchEvent(new Event("scroll"));
    void stage.offsetHeight;
    costs.push(performance.now() - begin);
  }
  await nextFrame();
  const box = scroller.getBoundingClientRect();
  const drawn = [...stage.querySelectorAll<HTMLElement>("[role=article]")].map((item) => item.getBoundingClientRect());
  const covered = drawn.some((rect) => rect.top <= box.top + 80) && drawn.some((rect) => rect.bottom >= box.bottom - 160);
  return { costs: costs.slice(WARM), covered };
}

/** The same 5200 chained SHA-512 digests as one user's digits, through Web Crypto. */
async function webCryptoChain(keys: Uint8Array[], userId: string): Promise<void> {
  const joined = new Uint8Array(keys.reduce((sum, key) => sum + key.length, 0));
  let at = 0;
  for (const key of keys) {
    joined.set(key, at);
    at += key.length;
  }
  let x: Uint8Array = new Uint8Array([0, 1, ...joined, ...new TextEncoder().encode(userId)]);
  for (let round = 0; round < 5200; round += 1) {
    const input = new Uint8Array(x.length + joined.length);
    input.set(x);
    input.set(joined, x.length);
    x = new Uint8Array(await crypto.subtle.digest("SHA-512", input));
  }
}

async function safety(): Promise<{ real: number; plain: number }> {
  const keys = [1, 2, 3].map((n) => new Uint8Array(32).fill(n));
  const real: number[] = [];
  const plain: number[] = [];
  for (let round = 0; round < SAFETY_ROUNDS; round += 1) {
    let start = performance.now();
    await userSafetyDigits(PEER, keys);
    real.push(performance.now() - start);
    start = performance.now();
    await webCryptoChain(keys, PEER);
    plain.push(performance.now() - start);
  }
  return { real: median(real), plain: median(plain) };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))]!;

async function measure(): Promise<ChatViewFigures> {
  const first: Record<ViewKind, number[]> = { real: [], plain: [] };
  const arrived: Record<ViewKind, number[]> = { real: [], plain: [] };
  const jumps: Record<ViewKind, number[]> = { real: [], plain: [] };
  const scrolls: Record<ViewKind, number[]> = { real: [], plain: [] };
  let covered = false;
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const kind of ["real", "plain"] as const) first[kind].push(await firstRender(kind));
  }
  for (const kind of ["real", "plain"] as const) {
    await firstRender(kind);
    for (let n = 0; n < ARRIVALS + WARM; n += 1) {
      const time = await arrival(kind);
      if (n >= WARM) arrived[kind].push(time);
    }
    for (let round = 0; round < 3; round += 1) jumps[kind].push(await jump(kind));
    const scrolled = await scroll(kind);
    scrolls[kind] = scrolled.costs;
    if (kind === "real") covered = scrolled.covered;
  }
  reset();
  const pair = (of: (kind: ViewKind) => number): Pair => ({ real: of("real"), plain: of("plain") });
  return {
    firstRender: pair((kind) => median(first[kind])),
    arrival: pair((kind) => median(arrived[kind])),
    arrivalP95: pair((kind) => p95(arrived[kind])),
    jump: pair((kind) => median(jumps[kind])),
    scrollP95: pair((kind) => p95(scrolls[kind])),
    scrollCovered: covered,
    safety: await safety(),
    entries: entries.length,
  };
}

const harness: ChatViewBenchHarness = { measure };
(window as unknown as { velmorHarness: ChatViewBenchHarness }).velmorHarness = harness;

/** In a bare WebKitGTK window ("?measure") the page measures by itself and tells the window. */
type BenchWindow = { webkit?: { messageHandlers?: { bench?: { postMessage(text: string): void } } } };
async function measureForTheWindow(): Promise<void> {
  const report = (window as unknown as BenchWindow).webkit?.messageHandlers?.bench;
  if (!report || !new URLSearchParams(location.search).has("measure")) return;
  await new Promise((done) => requestAnimationFrame(done));
  report.postMessage(JSON.stringify(await measure()));
}

mountPage(<p>Chat view benchmark</p>);
void measureForTheWindow();
