// A test-only page with the emoji picker and search, for the emoji benchmark to drive through
// `window.velmorHarness`.
import type { ReactNode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import * as data from "virtual:velmor-emoji-data";
import { EmojiPicker, searchEmoji, symbolPalettes, symbolShapes } from "../../src/emoji";
import { mountPage } from "../../src/layout/mountPage";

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
}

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
};
(window as unknown as { velmorHarness: EmojiHarness }).velmorHarness = harness;

mountPage(<p>Emoji harness</p>);
