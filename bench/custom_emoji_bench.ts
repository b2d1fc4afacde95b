// Runs in Node through vite-node (see bench/custom-emoji): the emoji-packs page in Chromium against
// the local service over TLS, and prints one JSON line of timings in milliseconds.
import type { EmojiPacksHarness, Scene } from "../ui/harness/emoji-packs/main";
import { startWorld, type Client } from "../ui/engine-browser/world";

const PACKS = 20;
const PER_PACK = 10;
/** References a message may carry. */
const PER_MESSAGE = 30;

const inPage = <T, A>(client: Client, fn: (harness: EmojiPacksHarness, arg: A) => T | Promise<T>, arg: A) =>
  client.run(fn as unknown as Parameters<Client["run"]>[0], arg) as Promise<T>;

const world = await startWorld("emoji-packs");
try {
  const [alice, bob] = [await world.account("alice"), await world.account("bob")];
  const maker = await world.client("maker", alice);
  const refs = await inPage(
    maker,
    async (harness, arg: { packs: number; perPack: number }) => {
      const picture = await harness.picture(96, 96, false);
      const made = [];
      for (let n = 0; n < arg.packs; n += 1) {
        const pack = await harness.emoji.createPack(`Pack ${n}`);
        const files = Array.from({ length: arg.perPack }, (_, index) => harness.file(picture, `p${n}_e${index}.png`));
        made.push(...(await harness.emoji.addPackImages(pack, files)).items.map((item) => item.ref));
      }
      return made;
    },
    { packs: PACKS, perPack: PER_PACK },
  );
  const messages: { text: string; refs: typeof refs }[] = [];
  for (let at = 0; at < refs.length; at += PER_MESSAGE) {
    const part = refs.slice(at, at + PER_MESSAGE);
    messages.push({ text: part.map((ref) => `:${ref.c}:`).join(" "), refs: part });
  }
  const reader = await world.client("reader", bob);
  const thread: Scene = { kind: "thread", messages };
  const drawnMs = await inPage(reader, (harness, arg: { scene: Scene; count: number }) => harness.timeDrawn(arg.scene, arg.count), { scene: thread, count: refs.length });
  const bareMs = await inPage(reader, (harness, ids: string[]) => harness.timeBareImages(ids), refs.map((ref) => ref.i));
  console.log(JSON.stringify({ emoji: refs.length, packs: PACKS, drawnMs, bareMs }));
} finally {
  await world.close();
}
