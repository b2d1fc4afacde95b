// Two or more photos of one message in rows; the viewer gets every cell's address in order.
import { useCallback, useEffect, useState } from "react";
import { translate } from "../i18n";
import { cx, Icon } from "../kit";
import type { Attachment } from "../message";
import { albumLayout } from "./album-rows";
import { usePhoto } from "./usePhoto";
import { formatBytes } from "../files/format-bytes";
import { useOpenViewer } from "./viewer-context";

interface AlbumCellProps {
  file: Attachment;
  held: boolean;
  onAddress: (fileId: string, url: string | undefined) => void;
  onOpen: () => void;
}

export function AlbumCell({ file, held, onAddress, onOpen }: AlbumCellProps) {
  const { state, load } = usePhoto(file, held);
  const [revealed, setRevealed] = useState(false);
  const url = state.kind === "ready" ? state.url : undefined;
  useEffect(() => onAddress(file.fileId, url), [file.fileId, url, onAddress]);
  const hidden = file.spoiler === true && !revealed;
  if (state.kind === "ready")
    return (
      <button
        type="button"
        className={cx("tw-album-cell", hidden && "tw-photo-spoiler")}
        aria-label={hidden ? translate("Spoiler photo, tap to show") : translate("Open photo")}
        onClick={() => (hidden ? setRevealed(true) : onOpen())}
      >
        <img src={state.url} alt={translate("Photo")} draggable={false} />
        {hidden && <span className="tw-photo-spoiler-label">{translate("Spoiler")}</span>}
      </button>
    );
  const failed = state.kind === "failed";
  const label = failed ? state.text : state.kind === "waiting" ? translate("Load photo ({size})", { size: formatBytes(file.size) }) : state.kind === "held" ? translate("Photo") : translate("Loading photo");
  return (
    <button type="button" className="tw-album-cell tw-album-cell-empty" aria-label={label} disabled={state.kind !== "waiting"} onClick={load}>
      <Icon name={failed ? "warning" : "image"} size={22} />
      {(failed || state.kind === "waiting") && <span className="tw-album-cell-text">{label}</span>}
    </button>
  );
}

export function PhotoAlbum({ files, held }: { files: readonly Attachment[]; held: boolean }) {
  const [addresses, setAddresses] = useState<ReadonlyMap<string, string>>(new Map());
  const openViewer = useOpenViewer();
  const onAddress = useCallback((fileId: string, url: string | undefined) => {
    setAddresses((known) => {
      if (known.get(fileId) === url) return known;
      const next = new Map(known);
      if (url === undefined) next.delete(fileId);
      else next.set(fileId, url);
      return next;
    });
  }, []);
  const open = (index: number) => openViewer({ photos: files.map((file) => addresses.get(file.fileId)), start: index });
  let index = 0;
  return (
    <div className="tw-album" role="group" aria-label={translate("Album of {n} photos", { n: files.length })}>
      {albumLayout(files).map((row, rowIndex) => (
        <div key={rowIndex} className={cx("tw-album-row", row.length === 1 && "tw-album-row-single")}>
          {row.map((file) => {
            const at = index++;
            return <AlbumCell key={file.fileId} file={file} held={held} onAddress={onAddress} onOpen={() => open(at)} />;
          })}
        </div>
      ))}
    </div>
  );
}
