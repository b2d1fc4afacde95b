// The start fragments "#with=<user name>" and "#chat=<chat id | official>", and user names as submitted.

export const OFFICIAL_CHAT_ID = "official";

const USERNAME = /^[A-Za-z0-9_]{3,32}$/;
const WITH_FRAGMENT = /^#with=([A-Za-z0-9_]{3,32})$/;
const CHAT_FRAGMENT = /^#chat=([0-9a-f-]{36}|official)$/;

export type StartFragment = { kind: "with"; username: string } | { kind: "chat"; chatId: string };

/** A submitted user name: trimmed, one leading "@" dropped; null unless 3 to 32 of [A-Za-z0-9_]. */
export function submittedUsername(text: string): string | null {
  const name = text.trim().replace(/^@/, "");
  return USERNAME.test(name) ? name : null;
}

/** What the location fragment asks for at start; null for any other fragment, which stays in the URL. */
export function startFragment(hash: string): StartFragment | null {
  const withName = WITH_FRAGMENT.exec(hash);
  if (withName) return { kind: "with", username: withName[1]! };
  const chat = CHAT_FRAGMENT.exec(hash);
  if (chat) return { kind: "chat", chatId: chat[1]! };
  return null;
}

/** A later fragment change (a deep link while the page is shown) acts only for "#with=". */
export function laterFragment(hash: string): StartFragment | null {
  const fragment = startFragment(hash);
  return fragment?.kind === "with" ? fragment : null;
}
