// A 500 ms touch press, ended by moving or lifting; it calls back with where the press began.
import { useEffect, useRef, type PointerEvent } from "react";

export const LONG_PRESS_MS = 500;

export function useLongPress(onPress: (x: number, y: number) => void, touchOnly = true) {
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const cancel = () => {
    clearTimeout(timer.current);
    timer.current = undefined;
  };
  useEffect(() => cancel, []);
  return {
    onPointerDown: (event: PointerEvent) => {
      if (touchOnly && event.pointerType !== "touch") return;
      cancel();
      const { clientX, clientY } = event;
      timer.current = setTimeout(() => {
        timer.current = undefined;
        onPress(clientX, clientY);
      }, LONG_PRESS_MS);
    },
    onPointerMove: cancel,
    onPointerUp: cancel,
    onPointerCancel: cancel,
  };
}
