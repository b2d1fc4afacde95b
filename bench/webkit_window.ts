// The bare WebKitGTK window of the page benchmarks (bench/chat_list_webview): runs it on an address
// and gives back what the page posted to its "bench" message handler.
import { spawn } from "node:child_process";

const MARKER = "CHAT-LIST ";
const TIMEOUT_MS = 180_000;

export function windowReport<T = Record<string, unknown>>(webview: string, url: string): Promise<T> {
  return new Promise((resolve, reject) => {
    const child = spawn(webview, [url], { stdio: ["ignore", "pipe", "inherit"] });
    let seen = "";
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`no report from ${url} within ${TIMEOUT_MS / 1000} s`));
    }, TIMEOUT_MS);
    child.stdout.on("data", (chunk) => {
      seen += chunk;
      const line = seen.split("\n").find((text) => text.startsWith(MARKER));
      if (!line) return;
      clearTimeout(timer);
      child.stdout.removeAllListeners("data");
      child.kill("SIGTERM");
      resolve(JSON.parse(line.slice(MARKER.length)) as T);
    });
    child.on("exit", (code) => code !== 0 && code !== null && reject(new Error(`${webview} exited with ${code}`)));
  });
}
