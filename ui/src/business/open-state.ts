// Whether a card's hours say open at a time, judged in the card's time zone.
import type { BusinessCard, BusinessPeriod } from "./card";

export type OpenState = { open: true; until: string } | { open: false; next?: { day: number; at: string } };

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const TIME = /^([01]\d|2[0-3]):[0-5]\d$/;

/** 60 × HH + MM of a "HH:MM" time. */
export const minutesOf = (time: string) => 60 * Number(time.slice(0, 2)) + Number(time.slice(3, 5));

export interface DayMinutes {
  day: number;
  minutes: number;
}

const deviceDayMinutes = (time: Date): DayMinutes => ({ day: time.getDay(), minutes: 60 * time.getHours() + time.getMinutes() });

/** The weekday and minutes of the day of `time` in the zone; the device's own when the zone is refused. */
export function localDayMinutes(time: Date, timeZone: string): DayMinutes {
  let format: Intl.DateTimeFormat;
  try {
    format = new Intl.DateTimeFormat("en-US", { timeZone, weekday: "short", hour: "2-digit", minute: "2-digit", hourCycle: "h23" });
  } catch {
    return deviceDayMinutes(time);
  }
  const parts = format.formatToParts(time);
  const part = (type: Intl.DateTimeFormatPartTypes) => parts.find((entry) => entry.type === type)?.value ?? "";
  const day = WEEKDAYS.indexOf(part("weekday"));
  return { day: day === -1 ? time.getDay() : day, minutes: 60 * Number(part("hour")) + Number(part("minute")) };
}

/** A day's periods whose times are both "HH:MM", earliest opening first. */
function periodsOn(hours: BusinessPeriod[], day: number): BusinessPeriod[] {
  return hours
    .filter((period) => period.day === day && TIME.test(period.open) && TIME.test(period.close))
    .sort((a, b) => minutesOf(a.open) - minutesOf(b.open));
}

/** None (no card or no hours), open until a close, or closed with the next opening when there is one. */
export function openState(card: BusinessCard | null | undefined, time: Date = new Date()): OpenState | null {
  if (!card || card.hours.length === 0) return null;
  const { day: today, minutes: now } = localDayMinutes(time, card.timezone || "UTC");
  const todays = periodsOn(card.hours, today);
  const current = todays.find((period) => minutesOf(period.open) <= now && now < minutesOf(period.close));
  if (current) return { open: true, until: current.close };
  const later = todays.find((period) => minutesOf(period.open) > now);
  if (later) return { open: false, next: { day: today, at: later.open } };
  for (let k = 1; k <= 7; k += 1) {
    const day = (today + k) % 7;
    const first = periodsOn(card.hours, day)[0];
    if (first) return { open: false, next: { day, at: first.open } };
  }
  return { open: false };
}
