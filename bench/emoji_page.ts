// The page half of bench/emoji: on the test-only emoji page in Chromium, the data's parse, the first
// picker render beside a plain grid of the same emoji, and every keystroke of typed searches beside a
// plain substring filter of the same texts. Prints one JSON object of milliseconds.
//
//   vite-node bench/emoji_page.ts     (run by bench/emoji from ui/, VELMOR_UI_HARNESS_DIST set)
import { startHarness } from "../ui/browser/harness-page";
import type { EmojiHarness } from "../ui/harness/emoji/main";

type EmojiWindow = { velmorHarness: EmojiHarness };

export interface PageFigures {
  parse: number;
  /** Medians of first renders on fresh pages. */
  firstRender: number;
  firstPlainRender: number;
  render: number;
  plainRender: number;
  keystrokeP95: number;
  filterP95: number;
  keystrokes: number;
}

/** What a user types, one search per text; every prefix is one keystroke. */
const TYPED = ["gold star", "heart", "velmor", "smiling face", "cat", "zzqx", "fire", "rocket launch", "red", "flag"];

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
  const figures = await harness.page.evaluate((typed): Omit<PageFigures, "firstRender" | "firstPlainRender"> => {
    const page = (window as unknown as EmojiWindow).velmorHarness;
    const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
    const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))]!;
    const renders = Array.from({ length: 15 }, () => page.renderPicker());
    const plainRenders = Array.from({ length: 15 }, () => page.renderPlainGrid());
    const parses = Array.from({ length: 15 }, () => page.parseData());
    const prefixes = typed.flatMap((text) => Array.from({ length: text.length }, (_, at) => text.slice(0, at + 1)));
    const keys: number[] = [];
    const filters: number[] = [];
    for (let round = 0; round < 12; round++) {
      for (const query of prefixes) {
        const key = page.search(query);
        const filter = page.plainFilter(query);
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
  }, TYPED);
  console.log(JSON.stringify({ ...figures, firstRender: median(firstRenders), firstPlainRender: median(firstPlainRenders) }));
} finally {
  await harness.close();
}
