// Each account's security notices: what happened to its sessions and credentials, kept 30 days.
import { randomUUID } from "node:crypto";

export const EVENT_KEEP_MS = 30 * 24 * 60 * 60_000;

export type SessionEventKind =
  | "new_login"
  | "login_denied"
  | "password_failed"
  | "password_changed"
  | "email_changed"
  | "username_changed"
  | "totp_enabled"
  | "totp_disabled"
  | "backup_codes_regenerated"
  | "session_terminated"
  | "recovery_key_changed";

export interface SessionEvent {
  id: string;
  kind: string;
  createdAt: number;
}

export class SessionEvents {
  private readonly byAccount = new Map<string, SessionEvent[]>();

  clear(): void {
    this.byAccount.clear();
  }

  /** Records a notice; `kind` is free text only for the test controls. */
  add(accountId: string, kind: SessionEventKind | (string & {}), now: number): void {
    const events = this.byAccount.get(accountId) ?? [];
    events.push({ id: randomUUID(), kind, createdAt: now });
    this.byAccount.set(accountId, events);
  }

  /** The notices of the last 30 days, newest first; older ones are dropped. */
  recent(accountId: string, now: number): SessionEvent[] {
    const kept = (this.byAccount.get(accountId) ?? []).filter((event) => event.createdAt > now - EVENT_KEEP_MS);
    this.byAccount.set(accountId, kept);
    return [...kept].reverse();
  }

  forget(accountId: string): void {
    this.byAccount.delete(accountId);
  }
}
