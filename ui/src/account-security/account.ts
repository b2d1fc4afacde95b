// The account's own settings: user name and inactivity limit.
import type { components } from "../../../docs/api/schema";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";
import type { Account } from "../session/account";

export type InactivityMonths = components["schemas"]["InactivityRequest"]["months"];

export function changeUsername(name: string): Promise<Account> {
  const username = name.startsWith("@") ? name.slice(1) : name;
  return withSession(() => expectData(apiClient().PUT("/v1/accounts/me/username", { body: { username } })));
}

export async function setInactivityMonths(months: InactivityMonths): Promise<void> {
  await withSession(() => expectData(apiClient().PUT("/v1/accounts/me/inactivity", { body: { months } })));
}
