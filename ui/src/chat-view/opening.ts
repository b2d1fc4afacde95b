// The per-opening cancel flag: results that arrive after the chat changed are dropped.
import { useEffect, useRef } from "react";

/** A function that is true while the component of this opening is mounted. */
export function useLive(): () => boolean {
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  return useRef(() => live.current).current;
}
