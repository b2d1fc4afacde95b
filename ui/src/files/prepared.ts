// What preparation hands to sending: the bytes to upload with their kind, shown name and, for photos and GIFs, size.
import type { AttachmentKind } from "../message";

export interface PreparedAttachment {
  kind: AttachmentKind;
  name: string;
  data: Blob;
  size: number;
  w?: number;
  h?: number;
}
