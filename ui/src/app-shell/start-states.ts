// What `Home` shows, decided from its three start states.

export type AccountStage = "loading" | "ready" | "locked" | "lost" | "error";
export type DeviceStage = "loading" | "ready" | "failed";
export type NameStage = "checking" | "ok" | "needed";

export type HomeScreen = "unlock" | "error" | "lost" | "failed" | "name" | "shell" | "loading";

/** The first match wins: unlock screen, account error, lost keys, then (with `me` known and set-up done) the rest. */
export function homeScreen(account: AccountStage, device: DeviceStage, name: NameStage, meKnown: boolean): HomeScreen {
  if (account === "locked") return "unlock";
  if (account === "error") return "error";
  if (account === "lost") return "lost";
  if (!meKnown || account === "loading" || device === "loading") return "loading";
  if (device === "failed") return "failed";
  if (name === "needed") return "name";
  if (name === "ok") return "shell";
  return "loading";
}
