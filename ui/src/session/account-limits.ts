// The account information of GET "/v1/premium": limits and the user's own badge settings, shared by
// every caller for 60 seconds.
import type { components } from "../../../docs/api/schema";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "./with-session";

export type AccountInfo = components["schemas"]["AccountInfo"];
export type BadgeSettings = components["schemas"]["BadgeSettings"];

export const ACCOUNT_INFO_TTL_MS = 60_000;

let cached: { request: Promise<AccountInfo>; madeAt: number } | undefined;
const listeners = new Set<() => void>();

export function loadAccountInfo(force = false): Promise<AccountInfo> {
  const now = Date.now();
  if (cached && !force && now - cached.madeAt < ACCOUNT_INFO_TTL_MS) return cached.request;
  const request = withSession(() => expectData(apiClient().GET("/v1/premium")));
  const entry = { request, madeAt: now };
  cached = entry;
  request.catch(() => {
    if (cached === entry) cached = undefined;
  });
  return request;
}

/** The numeric limit under `key`, or `fallback` when it is missing, not a number or unreadable. */
export async function accountLimit(key: string, fallback: number): Promise<number> {
  try {
    const value: unknown = (await loadAccountInfo()).values?.[key];
    return typeof value === "number" ? value : fallback;
  } catch {
    return fallback;
  }
}

export async function saveBadgeSettings(settings: BadgeSettings): Promise<void> {
  await withSession(() => expectData(apiClient().PUT("/v1/premium/me", { body: settings })));
  invalidateAccountInfo();
}

export function invalidateAccountInfo(): void {
  cached = undefined;
  for (const listener of [...listeners]) listener();
}

export function onAccountInfoChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
