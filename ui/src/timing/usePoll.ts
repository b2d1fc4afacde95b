import { useEffect, useRef } from "react";

export const STOP_POLLING = "stop";

/**
 * While `active`, runs `tick` every `intervalMs`, counted from the end of the previous run so two
 * runs never overlap. A tick that resolves to STOP_POLLING ends the polling; one that fails is
 * ignored. Changing `key` starts the polling afresh.
 */
export function usePoll(active: boolean, intervalMs: number, tick: () => Promise<unknown>, key?: unknown): void {
  const latest = useRef(tick);
  latest.current = tick;
  useEffect(() => {
    if (!active) return;
    let ended = false;
    let timer: ReturnType<typeof setTimeout>;
    const schedule = () => {
      timer = setTimeout(async () => {
        let outcome: unknown;
        try {
          outcome = await latest.current();
        } catch {
          outcome = undefined;
        }
        if (!ended && outcome !== STOP_POLLING) schedule();
      }, intervalMs);
    };
    schedule();
    return () => {
      ended = true;
      clearTimeout(timer);
    };
  }, [active, intervalMs, key]);
}
