// A message's images and files as its bubble shows them: one album, or each photo by itself, then the file cards.
import type { MessageEntry } from "../message";
import { FileAttachment } from "./FileAttachment";
import { mediaLayout } from "./media-layout";
import { PhotoAlbum } from "./PhotoAlbum";
import { PhotoAttachment } from "./PhotoAttachment";

export function MessageMedia({ entry, held, myId }: { entry: MessageEntry; held: boolean; myId: string }) {
  const own = entry.from === myId;
  const { album, photos, files } = mediaLayout(entry.files ?? []);
  return (
    <div className="tw-message-media">
      {album && <PhotoAlbum files={album} held={held} />}
      {photos.map((file) => (
        <PhotoAttachment key={file.fileId} file={file} held={held} own={own} chatId={entry.chatId} messageId={entry.messageId} />
      ))}
      {files.length > 0 && (
        <div className="tw-chat-files">
          {files.map((file) => (
            <FileAttachment key={file.fileId} file={file} direction={own ? "out" : "in"} />
          ))}
        </div>
      )}
    </div>
  );
}
