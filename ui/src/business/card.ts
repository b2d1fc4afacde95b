// The business card as the service stores it, read defensively: another client may have written it.
export interface BusinessPeriod {
  /** 0 = Sunday. */
  day: number;
  /** "HH:MM", 24-hour. */
  open: string;
  close: string;
}

export interface BusinessCard {
  hours: BusinessPeriod[];
  timezone: string;
  address?: string;
  intro?: string;
  greeting?: string;
  away?: string;
}

export const CARD_TEXTS = ["address", "intro", "greeting", "away"] as const;
export const MAX_ADDRESS_CHARS = 300;
export const MAX_CARD_TEXT_CHARS = 1000;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

function periodOf(value: unknown): BusinessPeriod[] {
  if (!isRecord(value)) return [];
  const { day, open, close } = value;
  if (typeof day !== "number" || !Number.isInteger(day) || day < 0 || day > 6) return [];
  if (typeof open !== "string" || typeof close !== "string") return [];
  return [{ day, open, close }];
}

/** The card of a service answer: missing hours are empty, a missing zone "UTC"; malformed parts are left out. */
export function cardOf(value: unknown): BusinessCard {
  const record = isRecord(value) ? value : {};
  const card: BusinessCard = {
    hours: Array.isArray(record.hours) ? record.hours.flatMap(periodOf) : [],
    timezone: typeof record.timezone === "string" && record.timezone !== "" ? record.timezone : "UTC",
  };
  for (const key of CARD_TEXTS) {
    const text = record[key];
    if (typeof text === "string") card[key] = text;
  }
  return card;
}
