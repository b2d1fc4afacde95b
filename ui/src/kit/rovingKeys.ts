import type { KeyboardEvent } from "react";

/**
 * The index a radio-group key moves to from `current` among `count` options, or null for other keys.
 * Left and right follow the reading direction of the element.
 */
export function rovingTarget(event: KeyboardEvent<HTMLElement>, current: number, count: number): number | null {
  const rtl = event.currentTarget.closest("[dir]")?.getAttribute("dir") === "rtl";
  const forward = rtl ? "ArrowLeft" : "ArrowRight";
  const backward = rtl ? "ArrowRight" : "ArrowLeft";
  switch (event.key) {
    case forward:
    case "ArrowDown":
      return (current + 1) % count;
    case backward:
    case "ArrowUp":
      return (current - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}
