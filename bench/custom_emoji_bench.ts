// Runs in Node through vite-node (see bench/custom-emoji): on the emoji-packs page in Chromium against the
// local service over TLS (the fake shell's bridge), a reader draws the thread of 200 custom emoji from 20
// packs beside as many bare item fetches; prints one JSON line of timings in milliseconds.
import { join } from "node:path";
import type { EmojiPacksHarness } from "../ui/harness/emoji-packs/main";
import { startWorld, type Client } from "../ui/engine-browser/world";
import type { emojiImage } from "./custom_emoji_image";
import type { timeThread } from "./custom_emoji_timing";
import { PACKS, storePacks, threadOf, type ThreadMessage } from "./custom_emoji_workload";
import { pageBundle } from "./page_bundle";

type BenchGlobals = { customEmojiImage: { emojiImage: typeof emojiImage }; customEmojiTiming: { timeThread: typeof timeThread } };

const inPage = <T, A>(client: Client, fn: (harness: EmojiPacksHarness, arg: A) => T | Promise<T>, arg: A) =>
  client.run(fn as unknown as Parameters<Client["run"]>[0], arg) as Promise<T>;

const world = await startWorld("emoji-packs");
try {
  const [makerTokens, readerTokens] = [await world.account("maker"), await world.account("reader")];
  const reader = await world.client("reader", readerTokens);
  const define = { "process.env.NODE_ENV": JSON.stringify("production") };
  await reader.page.evaluate(await pageBundle(join(__dirname, "custom_emoji_image.ts"), "customEmojiImage", define));
  await reader.page.evaluate(await pageBundle(join(__dirname, "custom_emoji_timing.ts"), "customEmojiTiming"));
  const image = await inPage(reader, () => (globalThis as unknown as BenchGlobals).customEmojiImage.emojiImage(), undefined);
  const messages = threadOf(await storePacks(world.service.apiBase, makerTokens.accessToken, Buffer.from(image, "base64")));
  const timings = await inPage(
    reader,
    (harness, given: ThreadMessage[]) =>
      (globalThis as unknown as BenchGlobals).customEmojiTiming.timeThread(
        { show: (shown) => harness.show({ kind: "thread", messages: shown }), item: (id) => harness.emojiItem(id) },
        given,
      ),
    messages,
  );
  const emoji = messages.reduce((sum, message) => sum + message.refs.length, 0);
  console.log(JSON.stringify({ emoji, packs: PACKS, ...timings }));
} finally {
  await world.close();
}
