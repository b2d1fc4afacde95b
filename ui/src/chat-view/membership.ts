// When the view's 4-second tick reconciles the chat's members, and how a failed refresh is logged.

export const MEMBERSHIP_TICK_MS = 4000;
const QUIET_PERIOD_MS = 15_000;

/** Only on a visible page: always while texts wait to be sent, else in the first tick of each 15 seconds. */
export function refreshDue(visible: boolean, textsWaiting: boolean, nowMs: number): boolean {
  return visible && (textsWaiting || nowMs % QUIET_PERIOD_MS < MEMBERSHIP_TICK_MS);
}

export function membershipFailureLine(error: unknown): string {
  const detail = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  return `chat members could not be updated: ${detail}`;
}
