// The name a file is sent and shown with.
import { KIND_EXTENSIONS, type AttachmentKind } from "./attachment-kinds";

const MAX_BASE_CHARS = 100;
// Control characters, zero-width characters, direction marks and embeddings, the byte-order mark.
const INVISIBLE = /[\u0000-\u001f\u007f\u200b-\u200f\u202a-\u202e\u2066-\u2069\ufeff]/g;

/** The last path segment without invisible characters, leading dots and its extension, then the kind's extension. */
export function cleanFileName(name: string, kind: AttachmentKind): string {
  let base = name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
  base = base.replace(INVISIBLE, "").replace(/^\.+/, "").trim();
  const dot = base.lastIndexOf(".");
  if (dot >= 0) base = base.slice(0, dot);
  base = base.slice(0, MAX_BASE_CHARS);
  // A cut never leaves half of a surrogate pair.
  if (/[\ud800-\udbff]$/.test(base)) base = base.slice(0, -1);
  return `${base || "file"}.${KIND_EXTENSIONS[kind]}`;
}
