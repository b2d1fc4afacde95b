// The page half of bench/emoji: on the test-only emoji page in Chromium, the data's parse, the first
// picker render beside a plain grid of the same emoji, and every keystroke of typed searches beside a
// plain substring filter of the same texts. Prints one JSON object of milliseconds.
//
//   vite-node bench/emoji_page.ts     (run by bench/emoji from ui/, VELMOR_UI_HARNESS_DIST set)
import { startHarness } from "../ui/browser/harness-page";
import type { EmojiHarness, LaterFigures } from "../ui/harness/emoji/main";
import { TYPED_SEARCHES } from "../ui/harness/emoji/typed-searches";

type EmojiWindow = { velmorHarness: EmojiHarness };

export interface PageFigures extends LaterFigures {
  /** Medians of first renders on fresh pages. */
  firstRender: number;
  firstPlainRender: number;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

const harness = await startHarness("emoji");
try {
  // First renders, each on a freshly loaded page (its fonts and code still cold).
  const firstRenders: number[] = [];
  const firstPlainRenders: number[] = [];
  for (let round = 0; round < 5; round++) {
    await harness.open();
    firstPlainRenders.push(await harness.page.evaluate(() => (window as unknown as EmojiWindow).velmorHarness.renderPlainGrid()));
    await harness.open();
    firstRenders.push(await harness.page.evaluate(() => (window as unknown as EmojiWindow).velmorHarness.renderPicker()));
  }
  const figures = await harness.page.evaluate((typed) => (window as unknown as EmojiWindow).velmorHarness.laterFigures(typed), TYPED_SEARCHES);
  console.log(JSON.stringify({ ...figures, firstRender: median(firstRenders), firstPlainRender: median(firstPlainRenders) }));
} finally {
  await harness.close();
}
