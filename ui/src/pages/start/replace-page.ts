/** Replaces the current page (no history entry) with `path`. */
export function replacePage(path: string): void {
  window.location.replace(path);
}

/** Goes to `path` as a normal navigation, with a history entry. */
export function openPage(path: string): void {
  window.location.assign(path);
}
