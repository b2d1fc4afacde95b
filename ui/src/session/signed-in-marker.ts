// The signed-in marker in localStorage; storage failures are ignored.
const MARKER_KEY = "velmor.signed-in";

export function markSignedIn(): void {
  try {
    localStorage.setItem(MARKER_KEY, "1");
  } catch {
    // storage unavailable
  }
}

export function isMarkedSignedIn(): boolean {
  try {
    return localStorage.getItem(MARKER_KEY) === "1";
  } catch {
    return false;
  }
}

export function clearSignedInMarker(): void {
  try {
    localStorage.removeItem(MARKER_KEY);
  } catch {
    // storage unavailable
  }
}
