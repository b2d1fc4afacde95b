import { beforeEach, expect, test, vi } from "vitest";
import type { Attachment } from "../message";

const downloadFile = vi.fn<(attachment: Attachment) => Promise<Blob>>();
vi.mock("./transfer", () => ({ downloadFile: (attachment: Attachment) => downloadFile(attachment) }));

const { cachedDownload, clearDownloadCache, downloadCache } = await import("./download-cache");

const attachment = { fileId: "f1", key: "k", kind: "application/pdf", name: "a.pdf", size: 3 } satisfies Attachment;

beforeEach(() => {
  clearDownloadCache();
  downloadFile.mockReset();
});

test("concurrent views share one download; clearing forgets it", async () => {
  const blob = new Blob(["pdf"]);
  downloadFile.mockResolvedValue(blob);
  const [first, second] = [cachedDownload(attachment), cachedDownload(attachment)];
  expect(await first).toBe(blob);
  expect(await second).toBe(blob);
  expect(downloadFile).toHaveBeenCalledTimes(1);
  clearDownloadCache();
  await cachedDownload(attachment);
  expect(downloadFile).toHaveBeenCalledTimes(2);
});

test("a failed download leaves the cache, so the next view tries again", async () => {
  downloadFile.mockRejectedValueOnce(new Error("offline")).mockResolvedValue(new Blob(["pdf"]));
  await expect(cachedDownload(attachment)).rejects.toThrow("offline");
  expect(downloadCache.size).toBe(0);
  await expect(cachedDownload(attachment)).resolves.toBeInstanceOf(Blob);
});
