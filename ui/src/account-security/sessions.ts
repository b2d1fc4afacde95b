// The account's sessions: the list, confirming or refusing a new one, log-outs, the unused-session
// limit and the security notices.
import type { components } from "../../../docs/api/schema";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";

export type AccountSession = components["schemas"]["Session"];
export type SessionEvent = components["schemas"]["SessionEvent"];
export type SessionTtlDays = components["schemas"]["SessionSettings"]["ttlDays"];

export async function listSessions(): Promise<AccountSession[]> {
  const answer = await withSession(() => expectData(apiClient().GET("/v1/sessions")));
  return answer?.sessions ?? [];
}

export async function confirmSession(id: string): Promise<void> {
  await withSession(() => expectData(apiClient().POST("/v1/sessions/{id}/confirm", { params: { path: { id } } })));
}

export async function denySession(id: string): Promise<void> {
  await withSession(() => expectData(apiClient().POST("/v1/sessions/{id}/deny", { params: { path: { id } } })));
}

export async function deleteSession(id: string): Promise<void> {
  await withSession(() => expectData(apiClient().DELETE("/v1/sessions/{id}", { params: { path: { id } } })));
}

/** How many sessions were logged out. */
export async function terminateOtherSessions(): Promise<number> {
  const answer = await withSession(() => expectData(apiClient().POST("/v1/sessions/terminate-others")));
  return answer?.terminated ?? 0;
}

export async function setSessionTtl(ttlDays: SessionTtlDays): Promise<void> {
  await withSession(() => expectData(apiClient().PUT("/v1/sessions/settings", { body: { ttlDays } })));
}

export async function listSessionEvents(): Promise<SessionEvent[]> {
  const answer = await withSession(() => expectData(apiClient().GET("/v1/sessions/events")));
  return answer?.events ?? [];
}
