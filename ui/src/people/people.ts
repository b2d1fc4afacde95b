// The user's connections and blocked users, as the settings list them.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";

export interface Person {
  id: string;
  username: string;
}

export async function listContacts(): Promise<Person[]> {
  const answer = await withSession(() => expectData(apiClient().GET("/v1/contacts")));
  return (answer?.contacts ?? []).flatMap(({ user }) => (user?.id ? [{ id: user.id, username: user.username ?? "" }] : []));
}

export async function removeContact(userId: string): Promise<void> {
  await withSession(() => expectData(apiClient().DELETE("/v1/contacts/{userId}", { params: { path: { userId } } })));
}

export async function listBlocked(): Promise<Person[]> {
  const answer = await withSession(() => expectData(apiClient().GET("/v1/blocks")));
  return (answer?.blocked ?? []).flatMap(({ userId, username }) => (userId ? [{ id: userId, username: username ?? "" }] : []));
}

export async function unblockUser(userId: string): Promise<void> {
  await withSession(() => expectData(apiClient().DELETE("/v1/blocks/{userId}", { params: { path: { userId } } })));
}
