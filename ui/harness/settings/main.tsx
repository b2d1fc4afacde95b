// A test-only page with the engine page's harness and the settings screen: it mounts the real
// `SettingsView` of the signed-in client over the real engine, vault and core, and records what the
// screen tells its host.
import { useEffect, useState, type Dispatch, type SetStateAction } from "react";
import { LoginChecks } from "../../src/app-shell/LoginChecks";
import { liveEngine } from "../../src/app-shell/live-engine";
// Where the app shell floats its login checks.
import "../../src/app-shell/shell.css";
import { applyAppearance } from "../../src/appearance/appearance";
import { storeSession } from "../../src/bridge/shell-bridge";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { newHistoryKey } from "../../src/history-key/history-key";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import * as profiles from "../../src/profiles";
import type { SectionId } from "../../src/settings/sections";
import { SettingsView } from "../../src/settings/SettingsView";
import * as vault from "../../src/vault";
import type { EngineHarness, SessionTokens } from "../engine/main";

export interface ShownSettings {
  userId: string;
  username: string;
  confirmed: boolean;
  initialSection?: SectionId;
  /** The app shell's login checks beside the screen: approvals by number and other logins to answer. */
  loginChecks?: boolean;
}

export interface SettingsHarness extends EngineHarness {
  profiles: typeof profiles;
  /** Shows the settings screen as the app shell would. */
  show(props: ShownSettings): void;
  /** The language and palette of the page, applied without a reload; the screen is drawn again. */
  look(lang: "en" | "ar", theme: "vault" | "daylight"): void;
  /** What the screen told its host: "back", "sign-out", "deleted", "renamed <name>". */
  events: string[];
}

let show: Dispatch<SetStateAction<(ShownSettings & { drawn: number }) | null>> = () => undefined;
const events: string[] = [];

function SettingsHost() {
  const [shown, setShown] = useState<(ShownSettings & { drawn: number }) | null>(null);
  useEffect(() => {
    show = setShown;
  }, []);
  if (!shown) return <p>Settings harness</p>;
  return (
    <div style={{ height: "100vh" }}>
      <SettingsView
        key={shown.drawn}
        userId={shown.userId}
        username={shown.username}
        confirmed={shown.confirmed}
        initialSection={shown.initialSection}
        onBack={() => events.push("back")}
        onSignOut={() => events.push("sign-out")}
        onDeleted={() => events.push("deleted")}
        onUsernameChanged={(name) => {
          events.push(`renamed ${name}`);
          setShown((current) => current && { ...current, username: name });
        }}
      />
      {shown.loginChecks && <LoginChecks engine={liveEngine} userId={shown.userId} confirmed={shown.confirmed} sessions={[]} />}
    </div>
  );
}

async function startOn(userId: string): Promise<string> {
  const { deviceId } = await core.setUpDevice(vault.vault, userId);
  engine.startMessaging({ userId, deviceId });
  return deviceId;
}

const harness: SettingsHarness = {
  core,
  engine,
  message,
  vault,
  profiles,
  base64url,
  hookCalls: [],
  events,
  async signIn({ userId, accessToken, refreshToken }: SessionTokens) {
    await storeSession({ accessToken, refreshToken });
    await vault.vault.create(userId, newHistoryKey());
    return startOn(userId);
  },
  async resume(userId) {
    const status = await vault.vault.open(userId);
    if (status !== "unlocked") throw new Error(`vault ${status}`);
    return startOn(userId);
  },
  show(props) {
    show({ ...props, drawn: Date.now() });
  },
  look(lang, theme) {
    applyAppearance({ lang, theme }, () => undefined);
    show((shown) => shown && { ...shown, drawn: shown.drawn + 1 });
  },
};

(window as unknown as { velmorHarness: SettingsHarness }).velmorHarness = harness;

mountPage(<SettingsHost />);
