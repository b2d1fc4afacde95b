// A chat's MLS group id is the 16 bytes of its UUID.
import { fail, MESSAGE_ERRORS } from "./errors";

const GROUP_ID_BYTES = 16;

/** The 16 bytes of a chat id (hexadecimal digits of either case, hyphens anywhere). */
export function groupIdOf(chatId: string): Uint8Array {
  const digits = chatId.replace(/-/g, "");
  if (!/^[0-9a-fA-F]{32}$/.test(digits)) return fail(MESSAGE_ERRORS.badUuid);
  const bytes = new Uint8Array(GROUP_ID_BYTES);
  for (let at = 0; at < GROUP_ID_BYTES; at += 1) bytes[at] = Number.parseInt(digits.slice(at * 2, at * 2 + 2), 16);
  return bytes;
}

/** The lower-case UUID text of a 16-byte group id. */
export function chatIdOf(groupId: Uint8Array): string {
  if (groupId.length !== GROUP_ID_BYTES) return fail(MESSAGE_ERRORS.badUuid);
  const hex = Array.from(groupId, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
