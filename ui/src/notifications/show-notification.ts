// The desktop notification of a new message, shown only while the window is in the background.
import { isInBackground, notifyDesktop } from "../bridge/shell-bridge";
import { translate } from "../i18n";

export type PreviewMode = "hidden" | "sender" | "full";

export interface MessageNotice {
  id: string;
  chatId: string;
  title: string;
  text: string;
}

/** Whether the shell showed it: "hidden" shows only "New message", "sender" the title, "full" the title and text. */
export async function showMessageNotification(notice: MessageNotice, mode: PreviewMode): Promise<boolean> {
  if (!isInBackground()) return false;
  const title = mode === "hidden" ? translate("New message") : notice.title;
  return notifyDesktop(title, mode === "full" ? notice.text : undefined);
}
