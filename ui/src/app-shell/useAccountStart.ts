// The chats page's start: the account, the session list, then the vault opened for the account; and the
// vault's later changes (caches of what it opened forgotten once it closes).
import { useCallback, useEffect, useState } from "react";
import { listSessions, type AccountSession } from "../account-security/sessions";
import { resetOwnProfileCache } from "../engine";
import { clearDownloadCache } from "../files/download-cache";
import { forgetPeerProfiles } from "../profiles";
import { forgetTypingKeys } from "../realtime";
import { fetchMe } from "../session/account";
import { markSignedIn } from "../session/signed-in-marker";
import { SignedOut } from "../session/signed-out";
import { vault } from "../vault";
import { signOutAndLeave } from "./sign-out";

export interface Me {
  id: string;
  username: string;
  hasPassword: boolean;
  /** The current session is confirmed (false for a new login no other device approved yet). */
  confirmed: boolean;
}

export type AccountState =
  | { kind: "loading" }
  | { kind: "error" }
  | { kind: "lost" }
  | { kind: "locked"; me: Me; sessions: AccountSession[] }
  | { kind: "ready"; me: Me; sessions: AccountSession[] };

/** What the vault opened stays in memory only while it is unlocked. */
function forgetOpenedCaches(): void {
  clearDownloadCache();
  forgetPeerProfiles();
  resetOwnProfileCache();
  forgetTypingKeys();
}

export function useAccountStart(): { account: AccountState; unlocked: () => void; lost: () => void } {
  const [account, setAccount] = useState<AccountState>({ kind: "loading" });

  useEffect(() => {
    let live = true;
    (async () => {
      const account = await fetchMe();
      const sessions = await listSessions();
      const me: Me = {
        id: account.id ?? "",
        username: account.username ?? "",
        hasPassword: account.hasPassword === true,
        confirmed: sessions.find((session) => session.current)?.confirmed === true,
      };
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
      if (status !== "unlocked") forgetOpenedCaches();
      if (status === "missing") window.location.replace("/");
      else if (status === "locked") setAccount((now) => (now.kind === "ready" ? { ...now, kind: "locked" } : now));
    });
    return () => {
      live = false;
      stopListening();
    };
  }, []);

  const unlocked = useCallback(() => setAccount((now) => (now.kind === "locked" ? { ...now, kind: "ready" } : now)), []);
  const lost = useCallback(() => setAccount({ kind: "lost" }), []);
  return { account, unlocked, lost };
}
