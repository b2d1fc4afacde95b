// How the devices section words a session's last activity and the kinds of security notice.
import { textTable, translate } from "../i18n";

export const ACTIVITY_TEXTS = textTable({
  today: "Active today",
  this_week: "Active this week",
  this_month: "Active this month",
  older: "Active over a month ago",
});

export const NOTICE_KINDS = textTable({
  new_login: { text: "New login", danger: false },
  login_denied: { text: "A login was denied", danger: true },
  password_failed: { text: "Wrong password tried", danger: true },
  password_changed: { text: "Password changed", danger: false },
  email_changed: { text: "Email changed", danger: false },
  username_changed: { text: "Username changed", danger: false },
  totp_enabled: { text: "Authenticator turned on", danger: false },
  totp_disabled: { text: "Authenticator turned off", danger: true },
  backup_codes_regenerated: { text: "New backup codes made", danger: false },
  session_terminated: { text: "A device was logged out", danger: false },
  recovery_key_changed: { text: "New recovery key made", danger: false },
  passkey_added: { text: "Passkey added", danger: false },
  passkey_removed: { text: "Passkey removed", danger: true },
});

const own = <T extends object>(table: T, key: string): key is Extract<keyof T, string> => Object.hasOwn(table, key);

/** The text of a `lastActive` value; another value has none. */
export function activityText(lastActive: string | undefined): string {
  return lastActive !== undefined && own(ACTIVITY_TEXTS, lastActive) ? translate(ACTIVITY_TEXTS[lastActive]) : "";
}

/** A notice's text and whether it is drawn in the danger colour; an unknown kind shows as itself. */
export function noticeOf(kind: string): { text: string; danger: boolean } {
  if (!own(NOTICE_KINDS, kind)) return { text: kind, danger: false };
  const { text, danger } = NOTICE_KINDS[kind];
  return { text: translate(text), danger };
}
