// Unsent texts, per chat: kept as typed (cut to the longest text a message may have), dropped when blank.
import { MAX_TEXT_CHARS } from "../message";

/** The drafts with the chat's text stored, or removed when the trimmed text is empty. */
export function withDraft(drafts: Readonly<Record<string, string>>, chatId: string, text: string): Record<string, string> {
  const { [chatId]: _old, ...others } = drafts;
  return text.trim() === "" ? others : { ...others, [chatId]: text.slice(0, MAX_TEXT_CHARS) };
}

export const draftOf = (drafts: Readonly<Record<string, string>>, chatId: string): string => drafts[chatId] ?? "";
