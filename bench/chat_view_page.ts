// The page half of bench/chat-view in Chromium: the test-only chat view benchmark page measures the
// real view and the plain list itself. Prints one JSON object of milliseconds.
//
//   vite-node bench/chat_view_page.ts     (run by bench/chat-view from ui/, VELMOR_UI_HARNESS_DIST set)
import { startHarness } from "../ui/browser/harness-page";
import type { ChatViewBenchHarness } from "../ui/harness/chat-view-bench/main";

type HarnessWindow = { velmorHarness: ChatViewBenchHarness };

const harness = await startHarness("chat-view-bench");
try {
  const figures = await harness.page.evaluate(() => (window as unknown as HarnessWindow).velmorHarness.measure());
  if (harness.watch.errors.length > 0 || harness.watch.violations.length > 0) {
    console.error("page errors:", harness.watch.errors, harness.watch.violations);
  }
  console.log(JSON.stringify(figures));
} finally {
  await harness.close();
}
