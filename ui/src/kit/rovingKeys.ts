import type { KeyboardEvent } from "react";

/** The index a list key (Down, Up, Home, End) moves to from `current` among `count`, cyclically; null for other keys. */
export function listTarget(key: string, current: number, count: number): number | null {
  switch (key) {
    case "ArrowDown":
      return (current + 1) % count;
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

/**
 * The index a radio-group key moves to from `current` among `count` options, or null for other keys.
 * Left and right follow the reading direction of the element.
 */
export function rovingTarget(event: KeyboardEvent<HTMLElement>, current: number, count: number): number | null {
  const rtl = event.currentTarget.closest("[dir]")?.getAttribute("dir") === "rtl";
  const forward = rtl ? "ArrowLeft" : "ArrowRight";
  const backward = rtl ? "ArrowRight" : "ArrowLeft";
  if (event.key === forward) return listTarget("ArrowDown", current, count);
  if (event.key === backward) return listTarget("ArrowUp", current, count);
  return listTarget(event.key, current, count);
}
