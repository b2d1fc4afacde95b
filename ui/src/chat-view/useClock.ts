// The view's "now": set when the peer types, then every second while they count as typing and every
// 15 seconds otherwise, so typing ends and expired messages leave on time.
import { useEffect, useState } from "react";

/** The peer counts as typing this long after their last typing event. */
export const TYPING_MS = 5000;
const TYPING_TICK_MS = 1000;
const IDLE_TICK_MS = 15_000;

export function useClock(typingAt: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => setNow(Date.now()), [typingAt]);
  const typing = now - typingAt < TYPING_MS;
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), typing ? TYPING_TICK_MS : IDLE_TICK_MS);
    return () => clearInterval(timer);
  }, [typing]);
  return now;
}
