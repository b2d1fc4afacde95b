// Whether a message sent in the chat lets forwards carry the sender's name.
import { privacySummary, type PrivacySummary } from "../session/privacy-summary";
import type { Chat } from "./chat";

/** Never in an anonymous chat; else as the user's forwards setting says, "connections" asking whether the peer is one. */
export async function forwardsAllowed(
  chat: Pick<Chat, "as" | "peer">,
  isConnected: (userId: string) => Promise<boolean>,
  summary: () => PrivacySummary = privacySummary,
): Promise<boolean> {
  if (chat.as !== null) return false;
  const { forwards } = summary();
  if (forwards === "everyone") return true;
  if (forwards !== "connections" || !chat.peer) return false;
  try {
    return await isConnected(chat.peer.id);
  } catch {
    return false;
  }
}
