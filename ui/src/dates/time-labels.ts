// The time and date labels of chats and messages, in the UI language's locale.
import { currentLanguage, translate } from "../i18n";

const DAY_MS = 86_400_000;
/** Under this age a list time shows the weekday. */
const WEEKDAY_WINDOW_MS = 518_400_000;

const formatters = new Map<string, Intl.DateTimeFormat>();

function format(ms: number, options: Intl.DateTimeFormatOptions): string {
  const locale = currentLanguage();
  const key = `${locale} ${JSON.stringify(options)}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, formatter);
  }
  return formatter.format(ms);
}

const localMidnight = (ms: number) => {
  const date = new Date(ms);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
};

export function sameDay(a: number, b: number): boolean {
  return localMidnight(a) === localMidnight(b);
}

/** Hour and minute, two digits each, on a 24-hour clock. */
export function formatMessageTime(ms: number): string {
  return format(ms, { hour: "2-digit", minute: "2-digit", hourCycle: "h23" });
}

/** The time of day for today, the short weekday within six days, else day and short month. */
export function formatListTime(ms: number, now: number): string {
  if (sameDay(ms, now)) return formatMessageTime(ms);
  if (now - ms < WEEKDAY_WINDOW_MS) return format(ms, { weekday: "short" });
  return format(ms, { day: "numeric", month: "short" });
}

/** The first moment after `now` at which `formatListTime(ms, ·)` may read otherwise: the next local midnight,
 * or the end of the weekday window when that comes first. */
export function listTimeChangesAt(ms: number, now: number): number {
  const today = new Date(localMidnight(now));
  const nextMidnight = new Date(today.getFullYear(), today.getMonth(), today.getDate() + 1).getTime();
  const weekdayEnds = ms + WEEKDAY_WINDOW_MS;
  return weekdayEnds > now ? Math.min(nextMidnight, weekdayEnds) : nextMidnight;
}

/** "Today", "Yesterday", the weekday within a week, else the date (with the year when not this year's). */
export function formatDayLabel(ms: number, now: number): string {
  const days = Math.round((localMidnight(now) - localMidnight(ms)) / DAY_MS);
  if (days === 0) return translate("Today");
  if (days === 1) return translate("Yesterday");
  if (days < 7) return format(ms, { weekday: "long" });
  const otherYear = new Date(ms).getFullYear() !== new Date(now).getFullYear();
  return format(ms, { day: "numeric", month: "long", ...(otherYear ? { year: "numeric" } : {}) });
}

/** The date alone, with its month named in short. */
export function formatDate(ms: number): string {
  return format(ms, { dateStyle: "medium" });
}

/** The date (month named in short) and the time of day. */
export function formatDateTime(ms: number): string {
  return format(ms, { dateStyle: "medium", timeStyle: "short" });
}
