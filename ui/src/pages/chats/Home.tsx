import { useEffect } from "react";
import { SignedInFrame } from "../../app-shell/SignedInFrame";
import { signOutAndLeave, signOutOnSessionLoss } from "../../app-shell/sign-out";
import { useAccountStart } from "../../app-shell/useAccountStart";
import { translate } from "../../i18n";
import { Button } from "../../kit";
import { PasscodeLockScreen } from "../../vault/PasscodeLockScreen";
import "../../signin/signin.css";

/** The signed-in application ("/chats/"). */
export function Home() {
  const { account, unlocked } = useAccountStart();
  useEffect(signOutOnSessionLoss, []);
  switch (account.kind) {
    case "locked":
      return <PasscodeLockScreen onUnlocked={unlocked} />;
    case "error":
      return (
        <main className="tw-page tw-page-center">
          <p className="tw-signin-error" role="alert">
            {translate("Could not load your account. Check your connection.")}
          </p>
        </main>
      );
    case "lost":
      return (
        <main className="tw-page tw-page-center">
          <section className="tw-card">
            <h1 className="tw-card-title">{translate("Log in again")}</h1>
            <p className="tw-card-text">{translate("This browser no longer has the keys for this login.")}</p>
            <Button variant="primary" onClick={() => void signOutAndLeave()}>
              {translate("Log in again")}
            </Button>
          </section>
        </main>
      );
    case "ready":
      return (
        <main className="tw-page tw-app tw-page-center">
          <SignedInFrame me={account.me} sessions={account.sessions} />
        </main>
      );
    case "loading":
      return (
        <main className="tw-page tw-page-center">
          <p className="tw-signin-preparing" role="status">
            <span className="tw-spinner" aria-hidden="true" />
            {translate("Loading…")}
          </p>
        </main>
      );
  }
}
