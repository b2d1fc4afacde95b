// The custom emoji benchmark's timed part, run in the page of either engine: the thread drawn on a fresh view
// until every custom emoji image has loaded, then as many bare item fetches in the session, each decoded as a
// plain 128 × 128 image. Given the page's own view and API client, so it imports nothing.
import type { ThreadMessage } from "./custom_emoji_workload";

export interface ThreadView {
  /** Draws the messages through the client's rich text on a view of their own. */
  show(messages: ThreadMessage[]): Promise<void>;
  /** GET "/v1/emoji/items/{id}" as bytes, in the session. */
  item(id: string): Promise<unknown>;
}

export interface ThreadTimings {
  drawnMs: number;
  bareMs: number;
}

export async function timeThread(view: ThreadView, messages: ThreadMessage[]): Promise<ThreadTimings> {
  const count = messages.reduce((sum, message) => sum + message.refs.length, 0);
  let start = performance.now();
  await view.show(messages);
  const loaded = () => {
    const images = [...document.querySelectorAll<HTMLImageElement>("img.tw-cemoji")];
    return images.length >= count && images.every((image) => image.complete && image.naturalWidth > 0);
  };
  while (!loaded()) await new Promise((resolve) => setTimeout(resolve, 5));
  const drawnMs = performance.now() - start;

  const canvas = new OffscreenCanvas(128, 128);
  canvas.getContext("2d")!.fillRect(32, 32, 64, 64);
  const plain = await canvas.convertToBlob({ type: "image/webp" });
  start = performance.now();
  await Promise.all(
    messages.flatMap((message) =>
      message.refs.map(async (ref) => {
        await view.item(ref.i);
        const image = new Image();
        image.src = URL.createObjectURL(plain.slice());
        await image.decode();
      }),
    ),
  );
  return { drawnMs, bareMs: performance.now() - start };
}
