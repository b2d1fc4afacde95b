// "/v1/premium": the account's limits and badge settings.
import { authenticate } from "../auth.ts";
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import { statusAccepted, type StatusCatalogue } from "../status-catalogue.ts";
import { ACCOUNT_LIMITS, type BadgeRecord, type BadgeSettings, type Store, type TeamBadges } from "../store.ts";

const MAX_OWN_LABEL = 20;
export const PROFILE_COLOURS = ["mint", "sky", "violet", "coral", "amber", "rose", "teal"] as const;

function parseBadgeSettings(body: Record<string, unknown>, catalogue: StatusCatalogue): BadgeSettings {
  const settings: BadgeSettings = {};
  const text = (key: string) => {
    const value = body[key];
    if (value === undefined || value === null || value === "") return undefined;
    if (typeof value !== "string") throw badRequest(`${key} must be a text.`);
    return value;
  };
  const flag = (key: string) => {
    const value = body[key];
    if (value === undefined || value === null) return undefined;
    if (typeof value !== "boolean") throw badRequest(`${key} must be true or false.`);
    return value;
  };
  const emojiStatus = text("emojiStatus");
  const colour = text("colour");
  const ownLabel = text("ownLabel");
  const glow = flag("glow");
  const starHidden = flag("starHidden");
  if (ownLabel !== undefined && [...ownLabel].length > MAX_OWN_LABEL) throw badRequest("The label is too long.");
  if (emojiStatus !== undefined && !statusAccepted(emojiStatus, catalogue)) throw badRequest("This emoji can’t be a status.");
  if (colour !== undefined && !(PROFILE_COLOURS as readonly string[]).includes(colour)) throw badRequest("That profile colour doesn’t exist.");
  if (emojiStatus !== undefined) settings.emojiStatus = emojiStatus;
  if (glow !== undefined) settings.glow = glow;
  if (starHidden !== undefined) settings.starHidden = starHidden;
  if (colour !== undefined) settings.colour = colour;
  if (ownLabel !== undefined) settings.ownLabel = ownLabel;
  return settings;
}

/** The badge record others see: the team's marks and label, and the settings that show, without a hidden star. */
export function badgeRecord(settings: BadgeSettings, team: TeamBadges = {}): BadgeRecord {
  const record: BadgeRecord = { premium: !settings.starHidden };
  if (team.verified) record.verified = true;
  if (team.staff) record.staff = true;
  if (settings.emojiStatus) record.emojiStatus = settings.emojiStatus;
  if (settings.glow) record.glow = true;
  if (settings.colour) record.colour = settings.colour;
  if (team.label) record.label = { ...team.label };
  if (settings.ownLabel) record.ownLabel = settings.ownLabel;
  return record;
}

export function addPremiumRoutes(router: Router, store: Store, catalogue: StatusCatalogue): void {
  router.add("GET", "/v1/premium", (request) => {
    const { account } = authenticate(request, store);
    const mine = store.badges.get(account.id) ?? {};
    return ok({ values: ACCOUNT_LIMITS, mine, badges: badgeRecord(mine, store.teamBadges.get(account.id)) });
  });

  router.add("PUT", "/v1/premium/me", (request) => {
    const { account } = authenticate(request, store);
    store.badges.set(account.id, parseBadgeSettings(objectBody(request), catalogue));
    return noContent();
  });
}
