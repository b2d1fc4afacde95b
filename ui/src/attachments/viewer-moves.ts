// Moves by arrow keys (the viewer, and Alt+Arrow in the tray) and by swipes, reversed in right-to-left documents.
export const SWIPE_PX = 50;

/** +1 forward, -1 back, 0 for any other key. */
export function arrowStep(key: string, rtl: boolean): -1 | 0 | 1 {
  const step = key === "ArrowRight" ? 1 : key === "ArrowLeft" ? -1 : 0;
  return (rtl ? -step : step) as -1 | 0 | 1;
}

/** A horizontal swipe of at least SWIPE_PX: going left moves forward in left-to-right documents. */
export function swipeStep(dx: number, rtl: boolean): -1 | 0 | 1 {
  if (Math.abs(dx) < SWIPE_PX) return 0;
  const forward = rtl ? dx > 0 : dx < 0;
  return forward ? 1 : -1;
}

/** The index after a step, stopping at the ends. */
export const stepWithin = (index: number, step: number, count: number): number => Math.min(count - 1, Math.max(0, index + step));
