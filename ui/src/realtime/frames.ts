// The realtime socket's frames (JSON texts), as the service sends them and as this page sends typing.

export type ServerFrame =
  | { type: "inbox" }
  | { type: "official" }
  | { type: "ephemeral"; chatId: string; payload: string };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The frame a text holds, or null for anything unparseable, of another type or without its fields. */
export function readServerFrame(text: string): ServerFrame | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value)) return null;
  if (value.type === "inbox" || value.type === "official") return { type: value.type };
  if (value.type === "ephemeral" && typeof value.chatId === "string" && typeof value.payload === "string") {
    return { type: "ephemeral", chatId: value.chatId, payload: value.payload };
  }
  return null;
}

export function ephemeralFrameText(chatId: string, payload: string): string {
  return JSON.stringify({ type: "ephemeral", chatId, payload });
}
