// The chat info's Photos and Files tabs: a grid of photos that load by the automatic rule, or the file cards.
import type { SharedFile } from "../chat-view/shared-media";
import type { SharedMediaTab } from "../chat-view/shared-media-slot";
import { translate } from "../i18n";
import { cx } from "../kit";
import { FileAttachment } from "./FileAttachment";
import { LoadPhotoButton, PhotoPlaceholder } from "./PhotoAttachment";
import { usePhoto } from "./usePhoto";
import { useOpenViewer } from "./viewer-context";

export function MediaThumb({ item }: { item: SharedFile }) {
  const { state, load } = usePhoto(item.file, false);
  const openViewer = useOpenViewer();
  if (state.kind === "waiting") return <LoadPhotoButton file={item.file} onLoad={load} />;
  if (state.kind !== "ready") return <PhotoPlaceholder state={state} file={item.file} />;
  return (
    <button
      type="button"
      className={cx("tw-media-thumb", item.file.spoiler && "tw-photo-spoiler")}
      aria-label={translate("Open photo")}
      onClick={() => openViewer({ photos: [state.url], start: 0 })}
    >
      <img src={state.url} alt={translate("Photo")} draggable={false} />
    </button>
  );
}

export function MediaList({ tab, items, myId }: { tab: SharedMediaTab; items: readonly SharedFile[]; myId: string }) {
  if (items.length === 0) return <p className="tw-media-empty">{tab === "photos" ? translate("No photos yet.") : translate("No files yet.")}</p>;
  if (tab === "files")
    return (
      <div className="tw-media-files">
        {items.map((item) => (
          <FileAttachment key={`${item.messageId} ${item.file.fileId}`} file={item.file} direction={item.from === myId ? "out" : "in"} />
        ))}
      </div>
    );
  return (
    <div className="tw-media-grid">
      {items.map((item) => (
        <MediaThumb key={`${item.messageId} ${item.file.fileId}`} item={item} />
      ))}
    </div>
  );
}
