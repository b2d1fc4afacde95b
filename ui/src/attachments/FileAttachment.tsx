// A PDF or ZIP of a message: its card, downloaded only on a tap with the progress per chunk, then saved by name.
import { useState } from "react";
import { FileCard } from "../chat-view/FileCard";
import { formatBytes } from "../files/format-bytes";
import { downloadFile } from "../files/transfer";
import { translate } from "../i18n";
import type { Attachment } from "../message";
import { fileFailureText } from "./failure-text";
import { fileTypeLabel } from "./media-layout";
import { saveFile } from "./save-file";

type Saving = { kind: "idle" } | { kind: "running"; percent: number | null } | { kind: "failed"; text: string };

export function FileAttachment({ file, direction }: { file: Attachment; direction: "in" | "out" }) {
  const [saving, setSaving] = useState<Saving>({ kind: "idle" });
  const download = () => {
    if (saving.kind === "running") return;
    setSaving({ kind: "running", percent: null });
    downloadFile(file, (done, total) => setSaving({ kind: "running", percent: Math.round((100 * done) / total) })).then(
      (blob) => {
        saveFile(blob, file.name);
        setSaving({ kind: "idle" });
      },
      (error: unknown) => setSaving({ kind: "failed", text: fileFailureText(error, translate("Download failed. Try again.")) }),
    );
  };
  return (
    <div className="tw-file-attachment">
      <FileCard direction={direction} name={file.name} size={formatBytes(file.size)} type={fileTypeLabel(file.kind)} onDownload={download} />
      {saving.kind === "running" && (
        <p className="tw-file-attachment-status" role="status">
          {saving.percent === null ? translate("Downloading…") : translate("Downloading {percent}%", { percent: saving.percent })}
        </p>
      )}
      {saving.kind === "failed" && (
        <p className="tw-file-attachment-status tw-file-attachment-failed" role="alert">
          {saving.text}
        </p>
      )}
    </div>
  );
}
