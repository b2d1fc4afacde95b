import { useEffect } from "react";
import { AppShell } from "../../app-shell/AppShell";
import { startAutoLock } from "../../app-shell/auto-lock";
import { liveEngine } from "../../app-shell/live-engine";
import { NameForm, type NameSaving } from "../../app-shell/NameForm";
import type { ShellEngine } from "../../app-shell/shell-engine";
import { signOutAndLeave, signOutOnSessionLoss } from "../../app-shell/sign-out";
import { homeScreen } from "../../app-shell/start-states";
import { useAccountStart } from "../../app-shell/useAccountStart";
import { useDeviceSetup, type DeviceSetupSteps } from "../../app-shell/useDeviceSetup";
import { translate } from "../../i18n";
import { Button } from "../../kit";
import { vault } from "../../vault";
import { PasscodeLockScreen } from "../../vault/PasscodeLockScreen";
import "../../signin/signin.css";

export interface HomeProps {
  /** The real modules unless a test gives its fakes. */
  engine?: ShellEngine;
  setupSteps?: DeviceSetupSteps;
  nameSaving?: NameSaving;
}

const signOut = () => void signOutAndLeave();

/** The signed-in application ("/chats/"). */
export function Home({ engine = liveEngine, setupSteps, nameSaving }: HomeProps) {
  const { account, unlocked, lost } = useAccountStart();
  const me = account.kind === "ready" ? account.me : null;
  const setup = useDeviceSetup(me, lost, setupSteps);
  useEffect(signOutOnSessionLoss, []);
  const ready = account.kind === "ready";
  useEffect(() => (ready ? startAutoLock(vault) : undefined), [ready]);

  switch (homeScreen(account.kind, setup.device, setup.name, account.kind === "ready" || account.kind === "locked")) {
    case "unlock":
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
            <Button variant="primary" onClick={signOut}>
              {translate("Log in again")}
            </Button>
          </section>
        </main>
      );
    case "failed":
      return (
        <main className="tw-page tw-page-center">
          <section className="tw-card">
            <p className="tw-card-text" role="alert">
              {translate("Encryption could not start. Try reloading.")}
            </p>
            <Button onClick={signOut}>{translate("Log out")}</Button>
          </section>
        </main>
      );
    case "name":
      return (
        <main className="tw-page tw-page-center tw-signed-in">
          <NameForm userId={me!.id} onDone={setup.nameSaved} saving={nameSaving} />
        </main>
      );
    case "shell":
      return (
        <main className="tw-page tw-app tw-signed-in">
          <AppShell me={{ ...me!, deviceId: setup.deviceId }} sessions={account.kind === "ready" ? account.sessions : []} engine={engine} onSignOut={signOut} />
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
