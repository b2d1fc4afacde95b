// The profiles benchmark's peer photo, drawn in the page of either engine.

/** Runs in a page: a 640 px JPEG as the photo preparation makes it, Base64. Its source stands alone. */
export async function drawPhoto(): Promise<string> {
  // a gradient under fine noise compresses about as a photo does
  const canvas = new OffscreenCanvas(640, 640);
  const context = canvas.getContext("2d")!;
  const pixels = context.createImageData(640, 640);
  for (let index = 0; index < pixels.data.length; index += 4) {
    const x = (index / 4) % 640;
    const y = Math.floor(index / 4 / 640);
    const grain = Math.random() * 48;
    pixels.data.set([(x / 3 + grain) & 255, (y / 3 + grain) & 255, (128 + grain) & 255, 255], index);
  }
  context.putImageData(pixels, 0, 0);
  const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: "image/jpeg", quality: 0.85 })).arrayBuffer());
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}
