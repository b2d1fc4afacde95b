// The editor's form: the card's hours by day, kept sorted by day and then by the opening text.
import type { BusinessCard, BusinessPeriod } from "./card";

export interface CardForm {
  hours: BusinessPeriod[];
  timezone: string;
  address: string;
  intro: string;
  greeting: string;
  away: string;
}

export const FIRST_PERIOD = { open: "09:00", close: "18:00" };
export const BREAK_PERIOD = { open: "14:00", close: "18:00" };

const byDayThenOpen = (a: BusinessPeriod, b: BusinessPeriod) => a.day - b.day || (a.open < b.open ? -1 : a.open > b.open ? 1 : 0);

/** The hours with one day's periods replaced, sorted. */
export function withDayPeriods(hours: BusinessPeriod[], day: number, periods: Omit<BusinessPeriod, "day">[]): BusinessPeriod[] {
  return [...hours.filter((period) => period.day !== day), ...periods.map((period) => ({ ...period, day }))].sort(byDayThenOpen);
}

export const periodsOf = (hours: BusinessPeriod[], day: number) => hours.filter((period) => period.day === day);

/** The device's own IANA zone, else "UTC". */
export function deviceTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

export function formOf(card: BusinessCard | null): CardForm {
  return {
    hours: card ? [...card.hours] : [],
    timezone: card ? card.timezone : deviceTimeZone(),
    address: card?.address ?? "",
    intro: card?.intro ?? "",
    greeting: card?.greeting ?? "",
    away: card?.away ?? "",
  };
}

/** What "Publish" sends: the whole form, the zone trimmed. */
export const cardOfForm = (form: CardForm): BusinessCard => ({ ...form, timezone: form.timezone.trim() });

/** A shortcut as typed, keeping only Unicode letters, digits, "_" and "-". */
export const shortcutFilter = (typed: string) => typed.replace(/[^\p{L}\p{N}_-]/gu, "");
