// One photo of a message: loaded by the automatic rule or a tap, blurred while a spoiler, opened in the viewer;
// a view-once photo opens straight from a download of its own and is deleted for the user once closed.
import { useState, type CSSProperties } from "react";
import { formatBytes } from "../files/format-bytes";
import { downloadFile } from "../files/transfer";
import { translate } from "../i18n";
import { cx, Icon } from "../kit";
import type { Attachment } from "../message";
import { useChatOperations } from "../chat-view/operations";
import { fileFailureText } from "./failure-text";
import { usePhoto, type PhotoState } from "./usePhoto";
import { useOpenViewer } from "./viewer-context";

export interface PhotoAttachmentProps {
  file: Attachment;
  held: boolean;
  /** The user sent it. */
  own: boolean;
  chatId: string;
  messageId: string;
}

/** The element's size from the message's pixel size, which only shapes it. */
export const photoShape = (file: Attachment): CSSProperties | undefined =>
  file.w !== undefined && file.h !== undefined ? { aspectRatio: `${file.w} / ${file.h}`, width: `${Math.min(file.w, 320)}px` } : undefined;

export function PhotoPlaceholder({ state, file }: { state: PhotoState; file: Attachment }) {
  const label = state.kind === "held" ? translate("Photo") : translate("Loading photo");
  return (
    <span className="tw-photo tw-photo-placeholder" style={photoShape(file)} role="img" aria-label={state.kind === "failed" ? state.text : label}>
      <Icon name={state.kind === "failed" ? "warning" : "file"} size={28} />
      {state.kind === "failed" && <span className="tw-photo-failure">{state.text}</span>}
    </span>
  );
}

export function LoadPhotoButton({ file, onLoad }: { file: Attachment; onLoad: () => void }) {
  return (
    <button type="button" className="tw-photo-load" onClick={onLoad}>
      <Icon name="download" size={16} />
      {translate("Load photo ({size})", { size: formatBytes(file.size) })}
    </button>
  );
}

function NormalPhoto({ file, held }: { file: Attachment; held: boolean }) {
  const { state, load } = usePhoto(file, held);
  const [revealed, setRevealed] = useState(false);
  const openViewer = useOpenViewer();
  if (state.kind === "waiting") return <LoadPhotoButton file={file} onLoad={load} />;
  if (state.kind !== "ready") return <PhotoPlaceholder state={state} file={file} />;
  const hidden = file.spoiler === true && !revealed;
  return (
    <button
      type="button"
      className={cx("tw-photo", hidden && "tw-photo-spoiler")}
      style={photoShape(file)}
      aria-label={hidden ? translate("Spoiler photo, tap to show") : translate("Open photo")}
      onClick={() => (hidden ? setRevealed(true) : openViewer({ photos: [state.url], start: 0 }))}
    >
      <img src={state.url} alt={translate("Photo")} width={file.w} height={file.h} draggable={false} />
      {hidden && <span className="tw-photo-spoiler-label">{translate("Spoiler")}</span>}
    </button>
  );
}

function ViewOncePhoto({ file, held, chatId, messageId }: Omit<PhotoAttachmentProps, "own">) {
  const ops = useChatOperations();
  const openViewer = useOpenViewer();
  const [failure, setFailure] = useState("");
  const [opening, setOpening] = useState(false);
  const open = () => {
    setOpening(true);
    downloadFile(file, () => undefined).then(
      (blob) => {
        const url = URL.createObjectURL(blob);
        openViewer({
          photos: [url],
          start: 0,
          onClose: () => {
            URL.revokeObjectURL(url);
            ops.deleteForMe(chatId, [messageId]).catch(() => undefined);
          },
        });
      },
      (error: unknown) => {
        setOpening(false);
        setFailure(fileFailureText(error, translate("Could not load this photo.")));
      },
    );
  };
  if (failure) return <p className="tw-photo-once tw-photo-once-failed">{failure}</p>;
  return (
    <button type="button" className="tw-photo-once" disabled={held || opening} onClick={open}>
      <Icon name="eye" size={18} />
      {translate("Open view-once photo")}
    </button>
  );
}

export function PhotoAttachment(props: PhotoAttachmentProps) {
  if (props.file.once) {
    if (props.own)
      return (
        <p className="tw-photo-once tw-photo-once-sent">
          <Icon name="eye" size={18} />
          {translate("View-once photo")}
        </p>
      );
    return <ViewOncePhoto {...props} />;
  }
  return <NormalPhoto file={props.file} held={props.held} />;
}
