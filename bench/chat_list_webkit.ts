// The WebKitGTK half of bench/chat-list: the test-only chat-list page served over loopback, loaded into
// a bare WebKitGTK window (bench/chat_list_webview) once per first render and once for the later
// figures, which the page measures itself. Prints one JSON object of milliseconds.
//
//   vite-node bench/chat_list_webkit.ts WEBVIEW     (run by bench/chat-list in a desktop session)
import { spawn } from "node:child_process";
import { servePages } from "../ui/browser/page-server";
import { HARNESS_DIST } from "../ui/browser/harness-page";

const ROUNDS = 5;
const MARKER = "CHAT-LIST ";
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const webview = process.argv[2]!;

/** Runs the window on the address and gives back what the page reported. */
function windowReport(url: string): Promise<Record<string, unknown>> {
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
      resolve(JSON.parse(line.slice(MARKER.length)) as Record<string, unknown>);
    });
    child.on("exit", (code) => code !== 0 && code !== null && reject(new Error(`${webview} exited with ${code}`)));
  });
}

const pages = await servePages(HARNESS_DIST);
try {
  const page = `${pages.origin}/harness/chat-list/`;
  const first = { real: [] as number[], plain: [] as number[] };
  for (let round = 0; round < ROUNDS; round++) {
    for (const kind of ["real", "plain"] as const) first[kind].push((await windowReport(`${page}?first=${kind}`)).firstRender as number);
  }
  const later = await windowReport(`${page}?later`);
  console.log(JSON.stringify({ firstRender: { real: median(first.real), plain: median(first.plain) }, ...later }));
} finally {
  await pages.close();
}
