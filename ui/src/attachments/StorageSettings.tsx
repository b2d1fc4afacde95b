// The settings section for files: storage used with "Delete all files", and automatic photo downloads.
import { useCallback, useEffect, useState } from "react";
import { plural, translate } from "../i18n";
import { Button, ConfirmDialog, cx, Switch } from "../kit";
import { setNotificationPref } from "../notifications";
import { anyFailureText } from "./failure-text";
import { SizesText } from "./SizesText";
import { deleteAllFiles, readFileUsage, usageShare, type FileUsage } from "./storage-usage";
import { useAutoPhotos } from "./useAutoPhotos";

export interface StorageOperations {
  readUsage: () => Promise<FileUsage>;
  deleteAll: () => Promise<{ files: number; bytes: number }>;
}

const SERVICE: StorageOperations = { readUsage: readFileUsage, deleteAll: deleteAllFiles };

export function StorageSettings({ operations = SERVICE }: { operations?: StorageOperations }) {
  const [usage, setUsage] = useState<FileUsage | null>(null);
  const [error, setError] = useState("");
  const [asking, setAsking] = useState(false);
  const [deleted, setDeleted] = useState<{ files: number; bytes: number } | null>(null);
  const autoPhotos = useAutoPhotos();

  const read = useCallback(() => operations.readUsage().then(setUsage, (failure: unknown) => setError(anyFailureText(failure))), [operations]);
  useEffect(() => {
    void read();
  }, [read]);

  const confirmDelete = async () => {
    setAsking(false);
    setError("");
    try {
      const result = await operations.deleteAll();
      setDeleted(result);
      await read();
    } catch (failure) {
      setError(anyFailureText(failure));
    }
  };

  const share = usage ? usageShare(usage) : null;
  return (
    <div className="tw-settings-pane-body tw-storage">
      <section className="tw-settings-section" aria-label={translate("Storage used")}>
        <h3 className="tw-settings-heading">{translate("Your files")}</h3>
        {!usage && !error && <p className="tw-settings-muted">{translate("Loading…")}</p>}
        {usage && share && (
          <>
            <p className="tw-storage-used">
              <SizesText text={translate("{used} of {quota}")} sizes={{ used: usage.usedBytes, quota: usage.quotaBytes }} />
              <span className="tw-storage-count">{plural(usage.files, "file", "files")}</span>
            </p>
            <meter className={cx("tw-storage-meter", share.full && "tw-storage-meter-full")} min={0} max={100} value={share.percent} aria-label={translate("Storage used")} />
            <p className="tw-settings-muted">{translate("Deleting a message frees its files.")}</p>
            {usage.deleteAllEnabled && usage.files > 0 && (
              <Button variant="danger" onClick={() => setAsking(true)}>
                {translate("Delete all files")}
              </Button>
            )}
          </>
        )}
        {deleted && (
          <p className="tw-storage-deleted" role="status">
            <SizesText text={translate("Deleted {n} and freed {size}.")} values={{ n: plural(deleted.files, "file", "files") }} sizes={{ size: deleted.bytes }} />
          </p>
        )}
      </section>
      <section className="tw-settings-section" aria-label={translate("Downloads")}>
        <h3 className="tw-settings-heading">{translate("Downloads on this device")}</h3>
        <div className="tw-settings-row">
          <span>{translate("Download photos automatically")}</span>
          <Switch label={translate("Download photos automatically")} checked={autoPhotos} onChange={(on) => void setNotificationPref("autoPhotos", on)} />
        </div>
        <p className="tw-settings-muted">{translate("Files (PDF, ZIP) download only when you tap them.")}</p>
      </section>
      {error && (
        <p className="tw-settings-error" role="alert">
          {error}
        </p>
      )}
      <ConfirmDialog open={asking} title={translate("Delete all your files?")} confirmLabel={translate("Delete all")} tone="danger" onCancel={() => setAsking(false)} onConfirm={() => void confirmDelete()}>
        {translate("Every photo and file you have sent will be deleted, for the people you sent them to as well. This can’t be undone.")}
      </ConfirmDialog>
    </div>
  );
}
