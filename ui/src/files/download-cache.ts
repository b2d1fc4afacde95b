// One download per file for the page: concurrent views of a file share it; a failed one leaves the cache.
import type { Attachment } from "../message";
import { downloadFile } from "./transfer";

export const downloadCache = new Map<string, Promise<Blob>>();

export function cachedDownload(attachment: Attachment): Promise<Blob> {
  const cached = downloadCache.get(attachment.fileId);
  if (cached) return cached;
  const download = downloadFile(attachment, () => undefined);
  downloadCache.set(attachment.fileId, download);
  download.catch(() => {
    if (downloadCache.get(attachment.fileId) === download) downloadCache.delete(attachment.fileId);
  });
  return download;
}

/** Forgets every decrypted file: when the vault stops being unlocked and after deleting all files. */
export function clearDownloadCache(): void {
  downloadCache.clear();
}
