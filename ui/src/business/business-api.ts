// The card requests of the service, each through the session; other users' cards are kept a minute.
import { ApiError } from "../api/api-error";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { withSession } from "../session/with-session";
import { cardOf, type BusinessCard } from "./card";

export const BUSINESS_CARD_CACHE_TIME = 60_000;

interface CachedRead {
  at: number;
  read: Promise<BusinessCard | null>;
}

const cache = new Map<string, CachedRead>();

async function requestBusinessCard(userId: string): Promise<BusinessCard | null> {
  try {
    return cardOf(await withSession(() => expectData(apiClient().GET("/v1/business/{userId}", { params: { path: { userId } } }))));
  } catch (error) {
    if (error instanceof ApiError && error.status === 404) return null;
    throw error;
  }
}

/** The user's card, null when there is none; a read younger than a minute is shared, a failed one forgotten. */
export function fetchBusinessCard(userId: string): Promise<BusinessCard | null> {
  const now = Date.now();
  const cached = cache.get(userId);
  if (cached && now - cached.at < BUSINESS_CARD_CACHE_TIME) return cached.read;
  const read = requestBusinessCard(userId);
  const entry = { at: now, read };
  cache.set(userId, entry);
  read.catch(() => {
    if (cache.get(userId) === entry) cache.delete(userId);
  });
  return read;
}

/** Forgets every kept read (tests). */
export function forgetBusinessCards(): void {
  cache.clear();
}

export async function fetchOwnBusinessCard(): Promise<{ card: BusinessCard | null }> {
  const { card } = await withSession(() => expectData(apiClient().GET("/v1/business/me")));
  return { card: card ? cardOf(card) : null };
}

/** Replaces the whole own card; the stored card is the answer. */
export async function saveBusinessCard(card: BusinessCard): Promise<BusinessCard> {
  return cardOf(await withSession(() => expectData(apiClient().PUT("/v1/business/me", { body: card }))));
}

export async function deleteBusinessCard(): Promise<void> {
  await withSession(() => expectData(apiClient().DELETE("/v1/business/me")));
}
