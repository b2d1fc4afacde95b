// Finding users by name, and their presence.
import { textTable, translate } from "../i18n";
import { mainIdentity } from "./identities";
import { call } from "./requests";

export const PRESENCE_MAX_IDS = 100;

export type PresenceStatus = "online" | "recently" | "within_week" | "within_month" | "long_ago" | "hidden";

export interface FoundUser {
  id: string;
  username: string;
  badges: Record<string, unknown>;
}

const isFields = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The users the service finds for the query, without the user's own entry. */
export async function searchUsers(query: string): Promise<FoundUser[]> {
  const me = mainIdentity();
  const { results } = await call(me, (api) => api.POST("/v1/users/search", { body: { query } }));
  const found: FoundUser[] = [];
  for (const result of Array.isArray(results) ? (results as unknown[]) : []) {
    if (!isFields(result) || typeof result.id !== "string" || result.id === "" || result.id === me.userId) continue;
    found.push({
      id: result.id,
      username: typeof result.username === "string" ? result.username : "",
      badges: isFields(result.badges) ? result.badges : {},
    });
  }
  return found;
}

/** User id → presence status of the first 100 users. */
export async function queryPresence(userIds: readonly string[]): Promise<Record<string, string>> {
  if (userIds.length === 0) return {};
  const { statuses } = await call(mainIdentity(), (api) =>
    api.POST("/v1/presence/query", { body: { userIds: userIds.slice(0, PRESENCE_MAX_IDS) } }),
  );
  return isFields(statuses) ? (statuses as Record<string, string>) : {};
}

/** The shown texts of the statuses that show one ("hidden" shows none). */
const PRESENCE_TEXTS = textTable({
  online: "online",
  recently: "last seen recently",
  within_week: "last seen within a week",
  within_month: "last seen within a month",
  long_ago: "last seen a long time ago",
});

const hasPresenceText = (status: string): status is keyof typeof PRESENCE_TEXTS => Object.hasOwn(PRESENCE_TEXTS, status);

/** The shown text of a presence status; "" for "hidden" and unknown statuses. */
export function presenceLabel(status: string): string {
  return hasPresenceText(status) ? translate(PRESENCE_TEXTS[status]) : "";
}

export const presenceLabels = (): Record<PresenceStatus, string> => ({
  online: presenceLabel("online"),
  recently: presenceLabel("recently"),
  within_week: presenceLabel("within_week"),
  within_month: presenceLabel("within_month"),
  long_ago: presenceLabel("long_ago"),
  hidden: "",
});
