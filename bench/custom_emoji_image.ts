// The custom emoji benchmark's image, made in the page of each engine as the packs pane makes an emoji of a
// picture: a 96 px square, left half red and right half blue, through the client's own emoji preparation.
import { emojiImageBytes } from "../ui/src/emoji/emoji-image";

/** The prepared emoji's bytes as Base64. */
export async function emojiImage(): Promise<string> {
  const canvas = new OffscreenCanvas(96, 96);
  const context = canvas.getContext("2d")!;
  context.fillStyle = "#ff0000";
  context.fillRect(0, 0, 48, 96);
  context.fillStyle = "#0000ff";
  context.fillRect(48, 0, 48, 96);
  const bytes = await emojiImageBytes(await canvas.convertToBlob({ type: "image/png" }));
  let text = "";
  for (let at = 0; at < bytes.length; at += 32_768) text += String.fromCharCode(...bytes.subarray(at, at + 32_768));
  return btoa(text);
}
