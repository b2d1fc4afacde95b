import { useEffect, useState } from "react";
import type { AccountSession } from "../account-security/sessions";
import { hasHistoryKey } from "../history-key/vault-key";
import { NewLoginPrompt } from "../history-key/NewLoginPrompt";
import { OldChatsPrompt } from "../history-key/OldChatsPrompt";
import type { Me } from "./useAccountStart";
import { useSessionList } from "./useSessionList";

/** The signed-in page around the chats: the prompts that bring the history key to a device. */
export function SignedInFrame({ me, sessions: first }: { me: Me; sessions: AccountSession[] }) {
  const sessions = useSessionList(first);
  const [keyMissing, setKeyMissing] = useState(false);
  useEffect(() => {
    hasHistoryKey().then(
      (has) => setKeyMissing(!has),
      () => undefined,
    );
  }, []);
  return (
    <div className="tw-signed-in">
      {keyMissing && <OldChatsPrompt userId={me.id} hasPassword={me.hasPassword} />}
      <NewLoginPrompt sessions={sessions} userId={me.id} />
    </div>
  );
}
