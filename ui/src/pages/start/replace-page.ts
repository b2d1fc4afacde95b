/** Replaces the current page (no history entry) with `path`. */
export function replacePage(path: string): void {
  window.location.replace(path);
}
