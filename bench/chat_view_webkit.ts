// The WebKitGTK half of bench/chat-view: the test-only chat view benchmark page served over loopback,
// loaded into the bare WebKitGTK window of the page benchmarks, which measures itself and reports.
// Prints one JSON object of milliseconds.
//
//   vite-node bench/chat_view_webkit.ts WEBVIEW     (run by bench/chat-view in a desktop session)
import { HARNESS_DIST } from "../ui/browser/harness-page";
import { servePages } from "../ui/browser/page-server";
import { windowReport } from "./webkit_window";

const pages = await servePages(HARNESS_DIST);
try {
  console.log(JSON.stringify(await windowReport(process.argv[2]!, `${pages.origin}/harness/chat-view-bench/?measure`)));
} finally {
  await pages.close();
}
