// Whether the user asked for reduced motion: the appearance setting (`data-motion` "reduced" on the
// root) or the system's preference.
import { useSyncExternalStore } from "react";

const QUERY = "(prefers-reduced-motion: reduce)";

function reducedMotion(): boolean {
  if (document.documentElement.dataset.motion === "reduced") return true;
  return typeof matchMedia === "function" && matchMedia(QUERY).matches;
}

function subscribe(onChange: () => void): () => void {
  const media = typeof matchMedia === "function" ? matchMedia(QUERY) : null;
  media?.addEventListener("change", onChange);
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-motion"] });
  return () => {
    media?.removeEventListener("change", onChange);
    observer.disconnect();
  };
}

export function useReducedMotion(): boolean {
  return useSyncExternalStore(subscribe, reducedMotion);
}
