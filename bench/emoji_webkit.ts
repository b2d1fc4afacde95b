// The WebKitGTK half of bench/emoji: the test-only emoji page served over loopback, loaded into the
// bare WebKitGTK window of bench/chat-list (bench/chat_list_webview, which prints what a page posts
// to its "bench" handler) once per first render and once for the later figures, which the page
// measures itself. Prints one JSON object of milliseconds.
//
//   vite-node bench/emoji_webkit.ts WEBVIEW     (run by bench/emoji in a desktop session)
import { servePages } from "../ui/browser/page-server";
import { HARNESS_DIST } from "../ui/browser/harness-page";
import { windowReport } from "./webkit_window";

const ROUNDS = 5;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const webview = process.argv[2]!;

const pages = await servePages(HARNESS_DIST);
try {
  const page = `${pages.origin}/harness/emoji/`;
  const picker: number[] = [];
  const plain: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    plain.push((await windowReport<Record<string, number>>(webview, `${page}?bench=first-plain`)).firstRender!);
    picker.push((await windowReport<Record<string, number>>(webview, `${page}?bench=first-picker`)).firstRender!);
  }
  const later = await windowReport<Record<string, number>>(webview, `${page}?bench=later`);
  console.log(JSON.stringify({ ...later, firstRender: median(picker), firstPlainRender: median(plain) }));
} finally {
  await pages.close();
}
