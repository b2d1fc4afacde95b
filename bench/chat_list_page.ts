// The page half of bench/chat-list in Chromium: first renders on fresh test-only chat-list pages, then
// the page's own measures of arrivals, keystrokes and the scroll. Prints one JSON object of milliseconds.
//
//   vite-node bench/chat_list_page.ts     (run by bench/chat-list from ui/, VELMOR_UI_HARNESS_DIST set)
import { startHarness } from "../ui/browser/harness-page";
import type { ChatListHarness, ListKind } from "../ui/harness/chat-list/main";

type HarnessWindow = { velmorHarness: ChatListHarness };

const ROUNDS = 5;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

const harness = await startHarness("chat-list");
try {
  const first: Record<ListKind, number[]> = { real: [], plain: [] };
  for (let round = 0; round < ROUNDS; round++) {
    for (const kind of ["real", "plain"] as const) {
      await harness.open();
      first[kind].push(await harness.page.evaluate((which) => (window as unknown as HarnessWindow).velmorHarness.firstRender(which), kind));
    }
  }
  await harness.open();
  const later = await harness.page.evaluate(() => (window as unknown as HarnessWindow).velmorHarness.measureLater());
  if (harness.watch.errors.length > 0 || harness.watch.violations.length > 0) {
    console.error("page errors:", harness.watch.errors, harness.watch.violations);
  }
  console.log(JSON.stringify({ firstRender: { real: median(first.real), plain: median(first.plain) }, ...later }));
} finally {
  await harness.close();
}
