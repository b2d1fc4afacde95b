// ShellBridge: the one place where the page calls the desktop shell. The IPC module is loaded on
// first use, not at page start.
import type { components } from "../../../docs/api/schema";
import { apiBase as API_BASE, webBase as WEB_BASE } from "../api/origins";

export type SessionTokens = components["schemas"]["SessionTokens"];

export interface UpdateStatus {
  version: string;
  notes: string;
  downloaded: number;
  total: number | null;
  ready: boolean;
}

export type ShellFetch = (input: Request) => Promise<Response>;

const loadShell = () => import("../shell");

/** One IPC command; the shell's plain-text failure becomes an `Error` with that text. */
async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = await loadShell();
  try {
    return (await shell.invoke(command, args)) as T;
  } catch (failure) {
    throw typeof failure === "string" ? new Error(failure) : failure;
  }
}

let memoryAccessToken: string | null = null;

export const apiBase = (): string => API_BASE;
export const webBase = (): string => WEB_BASE;
export const accessToken = (): string | null => memoryAccessToken;
export const tokenTransport = (): "bearer" => "bearer";

/** Takes over a session from the service: the access token into memory, the refresh token into the keychain. */
export async function storeSession(session: SessionTokens | null | undefined): Promise<void> {
  if (!session) return;
  if (session.accessToken !== undefined) memoryAccessToken = session.accessToken;
  if (session.refreshToken !== undefined) await invoke("token_set", { token: session.refreshToken });
}

/** Forgets the access token at once, then clears the keychain's refresh token (a failure is ignored). */
export async function clearSession(): Promise<void> {
  memoryAccessToken = null;
  try {
    await invoke("token_clear");
  } catch {
    // the token stays in the keychain; the session is gone for this page all the same
  }
}

export async function readRefreshToken(): Promise<string | null> {
  return (await invoke<string | null>("token_get")) ?? null;
}

/** The keychain's vault key: standard padded Base64 of 32 bytes, made on first use. */
export function vaultKey(): Promise<string> {
  return invoke<string>("vault_key");
}

export async function notifyDesktop(title: string, body?: string): Promise<boolean> {
  try {
    await invoke("notify", { title, body: body ?? null });
    return true;
  } catch {
    return false;
  }
}

export function setBadge(count: number): void {
  invoke("set_badge", { count: Math.max(0, Math.floor(count)) }).catch(() => undefined);
}

export function isInBackground(): boolean {
  return document.hidden || !document.hasFocus();
}

export async function openExternal(url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}

/** Whether the program starts at login (the autostart plug-in). */
export async function isAutostartEnabled(): Promise<boolean> {
  return (await invoke<boolean>("plugin:autostart|is_enabled")) === true;
}

export async function setAutostart(enabled: boolean): Promise<void> {
  await invoke(enabled ? "plugin:autostart|enable" : "plugin:autostart|disable");
}

/** The HTTP bridge's fetch function. */
export async function shellFetch(): Promise<ShellFetch> {
  const shell = await loadShell();
  return (request) => shell.shellFetch(request);
}

export function appVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}

/** Calls `callback` with each "update-changed" payload; the returned function ends the subscription. */
export function onUpdateChanged(callback: (status: UpdateStatus | null) => void): () => void {
  let ended = false;
  let unlisten: (() => void) | undefined;
  loadShell().then(
    (shell) => {
      if (ended) return;
      unlisten = shell.listen<UpdateStatus | null>("update-changed", (payload) => callback(payload));
    },
    () => undefined,
  );
  return () => {
    ended = true;
    unlisten?.();
  };
}

export async function readUpdateStatus(): Promise<UpdateStatus | null> {
  return (await invoke<UpdateStatus | null>("update_status")) ?? null;
}

export async function requestUpdateCheck(): Promise<void> {
  await invoke("update_check");
}

export async function requestUpdateInstall(): Promise<void> {
  await invoke("update_install");
}
