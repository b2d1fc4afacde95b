// A test-only page with photo preparation, for the browser test that decodes the fixtures in Chromium.
import { mountPage } from "../../src/layout/mountPage";
import { prepareAttachment, type PhotoQuality } from "../../src/files/prepare-attachment";
import { prepareProfilePhoto } from "../../src/files/prepare-profile-photo";

export interface Decoded {
  kind: string;
  name: string;
  w: number;
  h: number;
  /** RGBA of the given points of the decoded result. */
  samples: number[][];
}

const bytesOf = (numbers: number[]) => new Blob([new Uint8Array(numbers)]);

async function decode(blob: Blob, points: Array<[number, number]>): Promise<{ w: number; h: number; samples: number[][] }> {
  const bitmap = await createImageBitmap(blob);
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d")!;
  context.drawImage(bitmap, 0, 0);
  const samples = points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data));
  return { w: bitmap.width, h: bitmap.height, samples };
}

async function attachment(file: number[], name: string, quality: PhotoQuality, points: Array<[number, number]>): Promise<Decoded> {
  const prepared = await prepareAttachment(bytesOf(file), name, quality);
  const decoded = await decode(prepared.data, points);
  if (decoded.w !== prepared.w || decoded.h !== prepared.h) throw new Error("the reported size is not the encoded one");
  return { kind: prepared.kind, name: prepared.name, ...decoded };
}

async function profilePhoto(file: number[], side: number, points: Array<[number, number]>): Promise<Decoded> {
  const jpeg = new Blob([await prepareProfilePhoto(bytesOf(file), side)], { type: "image/jpeg" });
  return { kind: "image/jpeg", name: "", ...(await decode(jpeg, points)) };
}

/** An image of w × h drawn in two halves (left red, right blue), encoded as `type`. */
async function drawn(w: number, h: number, type: string): Promise<number[]> {
  const canvas = new OffscreenCanvas(w, h);
  const context = canvas.getContext("2d")!;
  context.fillStyle = "#ff0000";
  context.fillRect(0, 0, Math.ceil(w / 2), h);
  context.fillStyle = "#0000ff";
  context.fillRect(Math.ceil(w / 2), 0, w, h);
  return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type })).arrayBuffer()));
}

export interface FilesHarness {
  attachment: typeof attachment;
  profilePhoto: typeof profilePhoto;
  drawn: typeof drawn;
}

(window as unknown as { velmorHarness: FilesHarness }).velmorHarness = { attachment, profilePhoto, drawn };

mountPage(<p>Files harness</p>);
