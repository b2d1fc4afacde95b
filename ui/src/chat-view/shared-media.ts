// What the chat info lists from a chat's whole history: photos, other files and links, newest first.
import { isImageKind } from "../files/image-header";
import { findLinks } from "../links";
import { foldEntries, type Attachment, type MessageEntry } from "../message";

export interface SharedFile {
  messageId: string;
  from: string;
  at: number;
  file: Attachment;
}

export interface SharedMedia {
  photos: SharedFile[];
  files: SharedFile[];
  links: string[];
}

export const NO_SHARED_MEDIA: SharedMedia = { photos: [], files: [], links: [] };

/** Every file that is not view-once (images apart) and every link in the texts, newest message first. */
export function sharedMediaOf(entries: readonly MessageEntry[]): SharedMedia {
  const media: SharedMedia = { photos: [], files: [], links: [] };
  const newestFirst = [...foldEntries(entries).messages].reverse();
  for (const message of newestFirst) {
    for (const file of message.files ?? []) {
      if (file.once) continue;
      (isImageKind(file.kind) ? media.photos : media.files).push({ messageId: message.messageId, from: message.from, at: message.at, file });
    }
    for (const link of findLinks(message.text)) media.links.push(link.href);
  }
  return media;
}
