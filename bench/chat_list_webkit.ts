// The WebKitGTK half of bench/chat-list: the test-only chat-list page served over loopback, loaded into
// a bare WebKitGTK window (bench/chat_list_webview) once per first render and once for the later
// figures, which the page measures itself. Prints one JSON object of milliseconds.
//
//   vite-node bench/chat_list_webkit.ts WEBVIEW     (run by bench/chat-list in a desktop session)
import { servePages } from "../ui/browser/page-server";
import { HARNESS_DIST } from "../ui/browser/harness-page";
import { windowReport } from "./webkit_window";

const ROUNDS = 5;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const webview = process.argv[2]!;

const pages = await servePages(HARNESS_DIST);
try {
  const page = `${pages.origin}/harness/chat-list/`;
  const first = { real: [] as number[], plain: [] as number[] };
  for (let round = 0; round < ROUNDS; round++) {
    for (const kind of ["real", "plain"] as const) first[kind].push((await windowReport(webview, `${page}?first=${kind}`)).firstRender as number);
  }
  const later = await windowReport(webview, `${page}?later`);
  console.log(JSON.stringify({ firstRender: { real: median(first.real), plain: median(first.plain) }, ...later }));
} finally {
  await pages.close();
}
