// The account's sessions: the list, and confirming or refusing a new one.
import type { components } from "../../../docs/api/schema";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";

export type AccountSession = components["schemas"]["Session"];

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
