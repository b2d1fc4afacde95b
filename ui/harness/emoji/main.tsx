// A test-only page with the emoji picker and search, for the emoji benchmark to drive through
// `window.velmorHarness`.
import type { ReactNode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import * as data from "virtual:velmor-emoji-data";
import { EmojiPicker, searchEmoji, symbolPalettes, symbolShapes } from "../../src/emoji";
import { mountPage } from "../../src/layout/mountPage";
import { TYPED_SEARCHES } from "./typed-searches";

export interface EmojiHarness {
  /** Milliseconds to parse the data's tables from their JSON texts, as the data module does at load. */
  parseData(): number;
  /** Milliseconds to draw a fresh picker and lay it out. */
  renderPicker(): number;
  /** The same for a plain grid of the first tab's emoji as buttons. */
  renderPlainGrid(): number;
  /** Milliseconds of one search over every candidate. */
  search(query: string): number;
  /** Milliseconds of a plain substring filter over the same texts. */
  plainFilter(query: string): number;
  /** The figures of a warmed page: medians of renders and parses, and every keystroke of the typed searches. */
  laterFigures(typed: readonly string[]): LaterFigures;
}

export interface LaterFigures {
  parse: number;
  render: number;
  plainRender: number;
  keystrokeP95: number;
  filterP95: number;
  keystrokes: number;
}


const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))]!;

const texts = [
  JSON.stringify(data.EmojiDataset),
  JSON.stringify(data.emojiKeywords),
  JSON.stringify([...data.animatedEmojiCodes]),
  JSON.stringify(data.animatedEmojiGroups),
  JSON.stringify(data.pickerGroups),
];

// Every text the search looks through: symbols, animated and plain keywords, the catalogue's keywords.
const candidateTexts = [
  ...symbolShapes.flatMap((shape) =>
    [true, false].flatMap((glow) =>
      symbolPalettes.map((palette) => `${shape.words} ${palette.colour} ${palette.name}${glow ? " glow glowing neon light" : ""} velmor`.toLowerCase()),
    ),
  ),
  ...data.animatedEmojiGroups.flatMap((group) => group.emoji.map((emoji) => (data.emojiKeywords[emoji] ?? emoji).toLowerCase())),
  ...data.EmojiDataset.map((record) => record.k),
  ...[...new Set(data.pickerGroups.flatMap((group) => group.emoji))].map((emoji) => (data.emojiKeywords[emoji] ?? emoji).toLowerCase()),
];

const stage = document.createElement("div");
stage.style.cssText = "width:400px;height:440px;position:relative";
document.body.append(stage);

function timedRender(node: ReactNode): number {
  const root = createRoot(stage);
  const start = performance.now();
  flushSync(() => root.render(node));
  void stage.offsetHeight;
  const elapsed = performance.now() - start;
  root.unmount();
  return elapsed;
}

const harness: EmojiHarness = {
  parseData() {
    const start = performance.now();
    for (const text of texts) JSON.parse(text);
    return performance.now() - start;
  },
  renderPicker: () => timedRender(<EmojiPicker onPick={() => {}} />),
  renderPlainGrid: () =>
    timedRender(
      <div style={{ display: "grid", gridTemplateColumns: "repeat(auto-fill, minmax(42px, 1fr))" }}>
        {data.pickerGroups[0]!.emoji.map((emoji) => (
          <button key={emoji} type="button" title={emoji}>
            {emoji}
          </button>
        ))}
      </div>,
    ),
  search(query) {
    const start = performance.now();
    searchEmoji(query, { mode: "chat", builtins: true, custom: [] });
    return performance.now() - start;
  },
  plainFilter(query) {
    const start = performance.now();
    const needle = query.trim().toLowerCase();
    candidateTexts.filter((text) => text.includes(needle));
    return performance.now() - start;
  },
  laterFigures: (typed) => laterFigures(typed),
};

function laterFigures(typed: readonly string[]): LaterFigures {
  const renders = Array.from({ length: 15 }, () => harness.renderPicker());
  const plainRenders = Array.from({ length: 15 }, () => harness.renderPlainGrid());
  const parses = Array.from({ length: 15 }, () => harness.parseData());
  const prefixes = typed.flatMap((text) => Array.from({ length: text.length }, (_, at) => text.slice(0, at + 1)));
  const keys: number[] = [];
  const filters: number[] = [];
  for (let round = 0; round < 12; round++) {
    for (const query of prefixes) {
      const key = harness.search(query);
      const filter = harness.plainFilter(query);
      if (round >= 2) {
        keys.push(key);
        filters.push(filter);
      }
    }
  }
  return {
    parse: median(parses),
    render: median(renders),
    plainRender: median(plainRenders),
    keystrokeP95: p95(keys),
    filterP95: p95(filters),
    keystrokes: keys.length,
  };
}

(window as unknown as { velmorHarness: EmojiHarness }).velmorHarness = harness;

// In a bare WebKitGTK window (bench/emoji): "?bench=first-picker", "first-plain" or "later" measures
// once the page has loaded and posts the figures to the window's "bench" message handler.
const benchMode = new URLSearchParams(location.search).get("bench");
const benchHandler = (window as unknown as { webkit?: { messageHandlers?: { bench?: { postMessage(text: string): void } } } }).webkit?.messageHandlers?.bench;
if (benchMode && benchHandler) {
  window.addEventListener("load", () => {
    const figures =
      benchMode === "first-picker" ? { firstRender: harness.renderPicker() } : benchMode === "first-plain" ? { firstRender: harness.renderPlainGrid() } : harness.laterFigures(TYPED_SEARCHES);
    benchHandler.postMessage(JSON.stringify(figures));
  });
}

mountPage(<p>Emoji harness</p>);
