// "/v1/privacy": the account's privacy settings.
import { authenticate } from "../auth.ts";
import { badRequest, objectBody, ok, type Router } from "../http.ts";
import { DEFAULT_PRIVACY, type PrivacySettings, type Store } from "../store.ts";

const AUDIENCES = ["everyone", "connections", "nobody"];

/** Each setting with the values it takes. */
const CHOICES: Record<keyof PrivacySettings, readonly unknown[]> = {
  lastSeen: AUDIENCES,
  photo: AUDIENCES,
  bio: AUDIENCES,
  forwards: AUDIENCES,
  searchable: [true, false],
  whoCanMessage: ["everyone", "connections"],
  readReceipts: [true, false],
  typingIndicators: [true, false],
  archiveStrangers: [true, false],
  anonymousMessages: [true, false],
  linkPreviews: [true, false],
  defaultAutoDeleteSeconds: [0, 86400, 604800, 2592000],
  notificationPreview: ["hidden", "sender", "full"],
};

/** The whole settings record; every key must be there with one of its values. */
function parsePrivacy(body: Record<string, unknown>): PrivacySettings {
  const settings: Record<string, unknown> = {};
  for (const [key, values] of Object.entries(CHOICES)) {
    if (!values.includes(body[key])) throw badRequest(`${key} must be one of ${values.join(", ")}.`);
    settings[key] = body[key];
  }
  return settings as PrivacySettings;
}

export function addPrivacyRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/privacy", (request) => {
    const { account } = authenticate(request, store);
    return ok(store.privacy.get(account.id) ?? DEFAULT_PRIVACY);
  });

  router.add("PUT", "/v1/privacy", (request) => {
    const { account } = authenticate(request, store);
    const settings = parsePrivacy(objectBody(request));
    store.privacy.set(account.id, settings);
    return ok(settings);
  });
}
