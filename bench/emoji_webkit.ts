// The WebKitGTK half of bench/emoji: the test-only emoji page served over loopback, loaded into the
// bare WebKitGTK window of bench/chat-list (bench/chat_list_webview, which prints what a page posts
// to its "bench" handler) once per first render and once for the later figures, which the page
// measures itself. Prints one JSON object of milliseconds.
//
//   vite-node bench/emoji_webkit.ts WEBVIEW     (run by bench/emoji in a desktop session)
import { spawn } from "node:child_process";
import { servePages } from "../ui/browser/page-server";
import { HARNESS_DIST } from "../ui/browser/harness-page";

const ROUNDS = 5;
const MARKER = "CHAT-LIST ";
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const webview = process.argv[2]!;

/** Runs the window on the address and gives back what the page reported. */
function windowReport(url: string): Promise<Record<string, number>> {
  return new Promise((resolve, reject) => {
    const child = spawn(webview, [url], { stdio: ["ignore", "pipe", "inherit"] });
    let seen = "";
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`no report from ${url} within 180 s`));
    }, 180_000);
    child.stdout.on("data", (chunk) => {
      seen += chunk;
      const line = seen.split("\n").find((text) => text.startsWith(MARKER));
      if (!line) return;
      clearTimeout(timer);
      child.stdout.removeAllListeners("data");
      child.kill("SIGTERM");
      resolve(JSON.parse(line.slice(MARKER.length)) as Record<string, number>);
    });
    child.on("exit", (code) => code !== 0 && code !== null && reject(new Error(`${webview} exited with ${code}`)));
  });
}

const pages = await servePages(HARNESS_DIST);
try {
  const page = `${pages.origin}/harness/emoji/`;
  const picker: number[] = [];
  const plain: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    plain.push((await windowReport(`${page}?bench=first-plain`)).firstRender!);
    picker.push((await windowReport(`${page}?bench=first-picker`)).firstRender!);
  }
  const later = await windowReport(`${page}?bench=later`);
  console.log(JSON.stringify({ ...later, firstRender: median(picker), firstPlainRender: median(plain) }));
} finally {
  await pages.close();
}
