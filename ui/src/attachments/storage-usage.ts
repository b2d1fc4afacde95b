// The account's file storage: its usage (missing fields count 0) and deleting every file the user sent.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { clearDownloadCache } from "../files/download-cache";
import { withSession } from "../session/with-session";

export interface FileUsage {
  usedBytes: number;
  quotaBytes: number;
  files: number;
  deleteAllEnabled: boolean;
}

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0);

export function usageOf(answer: unknown): FileUsage {
  const record = (typeof answer === "object" && answer !== null ? answer : {}) as Record<string, unknown>;
  return { usedBytes: count(record.usedBytes), quotaBytes: count(record.quotaBytes), files: count(record.files), deleteAllEnabled: record.deleteAllEnabled === true };
}

/** The meter's value from 0 to 100, and whether it counts as full. */
export function usageShare(usage: FileUsage): { percent: number; full: boolean } {
  const share = usage.quotaBytes > 0 ? Math.min(1, usage.usedBytes / usage.quotaBytes) : 0;
  return { percent: Math.round(100 * share), full: share > 0.9 };
}

export async function readFileUsage(): Promise<FileUsage> {
  return usageOf(await withSession(() => expectData(apiClient().GET("/v1/files/usage"))));
}

/** Deletes every file the user sent and forgets every decrypted file of the page. */
export async function deleteAllFiles(): Promise<{ files: number; bytes: number }> {
  const answer = await withSession(() => expectData(apiClient().DELETE("/v1/files/mine")));
  clearDownloadCache();
  const record = answer as { files?: unknown; bytes?: unknown };
  return { files: count(record.files), bytes: count(record.bytes) };
}
