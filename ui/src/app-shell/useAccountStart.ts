// The chats page's start: the account, the session list, then the vault opened for the account.
import { useEffect, useState } from "react";
import { listSessions, type AccountSession } from "../account-security/sessions";
import { fetchMe } from "../session/account";
import { markSignedIn } from "../session/signed-in-marker";
import { SignedOut } from "../session/signed-out";
import { vault } from "../vault";
import { signOutAndLeave } from "./sign-out";

export interface Me {
  id: string;
  hasPassword: boolean;
}

export type AccountState =
  | { kind: "loading" }
  | { kind: "error" }
  | { kind: "lost" }
  | { kind: "locked"; me: Me; sessions: AccountSession[] }
  | { kind: "ready"; me: Me; sessions: AccountSession[] };

export function useAccountStart(): { account: AccountState; unlocked: () => void } {
  const [account, setAccount] = useState<AccountState>({ kind: "loading" });

  useEffect(() => {
    let live = true;
    (async () => {
      const account = await fetchMe();
      const sessions = await listSessions();
      const me = { id: account.id ?? "", hasPassword: account.hasPassword === true };
      const status = await vault.open(me.id);
      if (!live) return;
      if (status === "missing") setAccount({ kind: "lost" });
      else {
        markSignedIn();
        setAccount({ kind: status === "locked" ? "locked" : "ready", me, sessions });
      }
    })().catch((failure: unknown) => {
      if (failure instanceof SignedOut) void signOutAndLeave();
      else if (live) setAccount({ kind: "error" });
    });
    const stopListening = vault.onChange((status) => {
      if (status === "missing") window.location.replace("/");
      else if (status === "locked") setAccount((now) => (now.kind === "ready" ? { ...now, kind: "locked" } : now));
    });
    return () => {
      live = false;
      stopListening();
    };
  }, []);

  const unlocked = () => setAccount((now) => (now.kind === "locked" ? { ...now, kind: "ready" } : now));
  return { account, unlocked };
}
