// Reading and writing a chat's unsent text in its identity's vault view.
import { draftOf, withDraft } from "./drafts";
import { identityOfChat } from "./identities";

export async function readDraft(chatId: string): Promise<string> {
  return draftOf((await identityOfChat(chatId).vault.read()).drafts, chatId);
}

export function writeDraft(chatId: string, text: string): Promise<void> {
  return identityOfChat(chatId).vault.update((contents) => {
    contents.drafts = withDraft(contents.drafts, chatId, text);
    return { contents, result: undefined };
  });
}
