// The WebKitGTK half of bench/custom-emoji: the real program (its asset scheme, IPC router and HTTP bridge)
// against the local service over TLS. A first run of the program prepares the emoji image in its page; the
// maker's packs are stored from here; a second run draws the reader's thread of their 200 emoji beside as
// many bare item fetches. Prints one JSON line of timings in milliseconds.
//
//   vite-node bench/custom_emoji_webkit.ts     (run by bench/custom-emoji in a desktop session)
import { join } from "node:path";
import { startLocalService } from "../tests/program/local_service.mjs";
import { emojiDataModulePlugin, exactCaseImports } from "./client_bundle_plugins";
import type { ThreadTimings } from "./custom_emoji_timing";
import { PACKS, storePacks, threadOf } from "./custom_emoji_workload";
import { pageBundle } from "./page_bundle";
import { inProgram, programPageDefines } from "./program_steps";

const apiBase = process.env.VELMOR_API_BASE!;
const page = await pageBundle(join(__dirname, "custom_emoji_page.ts"), "customEmojiBench", {
  ...programPageDefines(apiBase),
  "process.env.NODE_ENV": JSON.stringify("production"),
}, {
  // The program's page has the client's styles already.
  loader: { ".css": "empty" },
  jsx: "automatic",
  plugins: [exactCaseImports, emojiDataModulePlugin],
});

const inPage = <T>(step: string, body: string) => inProgram<T>(page, "custom-emoji-bench", step, body);

const service = await startLocalService();
try {
  type Made = { session: { accessToken: string } };
  const account = async (username: string) => ((await service.control("POST", "/test/accounts", { username })) as Made).session.accessToken;
  const [maker, reader] = [await account("maker"), await account("reader")];
  const image = await inPage<{ image: string }>("image", "return { image: await customEmojiBench.emojiImage() };");
  const messages = threadOf(await storePacks(apiBase, maker, Buffer.from(image.image, "base64")));
  const timings = await inPage<ThreadTimings>("thread", `return await customEmojiBench.runCustomEmojiBench(${JSON.stringify(reader)}, ${JSON.stringify(messages)});`);
  const emoji = messages.reduce((sum, message) => sum + message.refs.length, 0);
  console.log(JSON.stringify({ emoji, packs: PACKS, ...timings }));
} finally {
  service.stop();
}
