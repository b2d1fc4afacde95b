// "/v1/business/...": business cards, stored and shown in plain form, and the owner's sealed quick replies.
import { authenticate, type Caller } from "../auth.ts";
import { bytesField, integerField, listField, objectField } from "../body-fields.ts";
import type { BusinessCard } from "../business-store.ts";
import { notFound } from "../chat-access.ts";
import { badRequest, noContent, objectBody, ok, ServiceError, type Request, type Router } from "../http.ts";
import { requireConfirmed } from "../session-access.ts";
import type { Store } from "../store.ts";

export const MAX_PERIODS = 28;
export const MAX_ADDRESS_CHARS = 300;
export const MAX_CARD_TEXT_CHARS = 1000;
/** IV (12 bytes) and tag (16) around an empty ciphertext. */
export const MIN_QUICK_REPLIES_BYTES = 28;
export const MAX_QUICK_REPLIES_BYTES = 262_144;

const TIME = /^([01]\d|2[0-3]):[0-5]\d$/;
/** An IANA name: no offset forms such as "+05:00". */
const ZONE_NAME = /^[A-Za-z][A-Za-z0-9_+\-/]*$/;
const PERIOD_KEYS = ["day", "open", "close"];
const TEXT_LIMITS = { address: MAX_ADDRESS_CHARS, intro: MAX_CARD_TEXT_CHARS, greeting: MAX_CARD_TEXT_CHARS, away: MAX_CARD_TEXT_CHARS };
const CARD_KEYS = ["hours", "timezone", ...Object.keys(TEXT_LIMITS)];

const personaRefused = () => new ServiceError(403, "persona_has_no_business", "An anonymous profile has no business card.");
const unknownZone = () => badRequest("Unknown time zone.");

function refuseUnknownKeys(value: Record<string, unknown>, known: readonly string[], name: string): void {
  const unknown = Object.keys(value).find((key) => !known.includes(key));
  if (unknown !== undefined) throw badRequest(`${name} has an unknown key: ${unknown}.`);
}

function timeField(value: unknown, name: string): string {
  if (typeof value !== "string" || !TIME.test(value)) throw badRequest(`${name} must be a time "HH:MM" from 00:00 to 23:59.`);
  return value;
}

export function isTimeZone(name: string): boolean {
  if (!ZONE_NAME.test(name)) return false;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: name });
    return true;
  } catch {
    return false;
  }
}

/** The whole card of a PUT, or a 400; missing hours are empty and a missing zone is "UTC". */
export function parseBusinessCard(body: Record<string, unknown>): BusinessCard {
  refuseUnknownKeys(body, CARD_KEYS, "The card");
  const hours = listField(body.hours ?? [], "hours", MAX_PERIODS, (element) => {
    const period = objectField(element, "A period");
    refuseUnknownKeys(period, PERIOD_KEYS, "A period");
    return { day: integerField(period.day, "day", 0, 6), open: timeField(period.open, "open"), close: timeField(period.close, "close") };
  });
  const timezone = body.timezone ?? "UTC";
  if (typeof timezone !== "string" || !isTimeZone(timezone)) throw unknownZone();
  const card: BusinessCard = { hours, timezone };
  for (const [key, limit] of Object.entries(TEXT_LIMITS) as [keyof typeof TEXT_LIMITS, number][]) {
    const text = body[key];
    if (text === undefined) continue;
    if (typeof text !== "string" || text.length > limit) throw badRequest(`${key} must be a text of at most ${limit} characters.`);
    card[key] = text;
  }
  return card;
}

/** `blob`: empty, or base64url of a sealed list. */
function quickRepliesBlob(request: Request): Buffer {
  const blob = objectBody(request).blob;
  if (blob === "") return Buffer.alloc(0);
  const bytes = bytesField(blob, "blob", MAX_QUICK_REPLIES_BYTES);
  if (bytes.length < MIN_QUICK_REPLIES_BYTES) throw badRequest("blob is not a sealed list.");
  return bytes;
}

export function addBusinessRoutes(router: Router, store: Store): void {
  /** The caller's own account; a persona has none of these. */
  const owner = (request: Request): Caller => {
    const caller = authenticate(request, store);
    if (caller.persona) throw personaRefused();
    return caller;
  };
  const writer = (request: Request): Caller => {
    const caller = owner(request);
    requireConfirmed(caller);
    return caller;
  };

  router.add("GET", "/v1/business/{userId}", (request) => {
    authenticate(request, store);
    const card = store.business.card(request.params.userId ?? "");
    if (!card) throw notFound();
    return ok(card);
  });

  router.add("GET", "/v1/business/me", (request) => ok({ card: store.business.card(owner(request).account.id) ?? null }));

  router.add("PUT", "/v1/business/me", (request) => {
    const { account } = writer(request);
    const card = parseBusinessCard(objectBody(request));
    store.business.setCard(account.id, card);
    return ok(card);
  });

  router.add("DELETE", "/v1/business/me", (request) => {
    store.business.deleteCard(writer(request).account.id);
    return noContent();
  });

  router.add("GET", "/v1/business/quick-replies", (request) => {
    const blob = store.business.sealedQuickReplies(owner(request).account.id);
    return ok({ blob: blob?.toString("base64url") ?? "" });
  });

  router.add("PUT", "/v1/business/quick-replies", (request) => {
    const { account } = writer(request);
    store.business.setQuickReplies(account.id, quickRepliesBlob(request));
    return noContent();
  });
}

/** "/test/business": sets a user's card as stored, unchecked (as another client may have written it). */
export function addBusinessControls(router: Router, store: Store): void {
  router.add("POST", "/test/business", (request) => {
    const body = objectBody(request);
    const userId = body.userId;
    if (typeof userId !== "string" || !store.accounts.has(userId)) throw badRequest("userId must be an account's user id.");
    if (body.card === null) store.business.deleteCard(userId);
    else store.business.setCard(userId, objectField(body.card, "card"));
    return noContent();
  });
}
