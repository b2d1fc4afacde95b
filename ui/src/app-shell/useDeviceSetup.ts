// Device setup once the account is ready (and again after each unlock): this device restored or created and
// registered, the notification preferences loaded, and whether the first-run name form is needed.
import { useCallback, useEffect, useRef, useState } from "react";
import { DeviceKeysLost, setUpDevice } from "../core";
import { loadNotificationPrefs } from "../notifications";
import { readOwnProfile } from "../profiles";
import { SignedOut } from "../session/signed-out";
import { vault } from "../vault";
import { signOutAndLeave } from "./sign-out";
import type { DeviceStage, NameStage } from "./start-states";
import type { Me } from "./useAccountStart";

export interface DeviceSetupState {
  device: DeviceStage;
  deviceId: string;
  name: NameStage;
}

export interface DeviceSetupSteps {
  setUpDevice(userId: string): Promise<{ deviceId: string }>;
  loadNotificationPrefs(): Promise<void>;
  /** The own profile's name; fails when it cannot be read. */
  ownName(userId: string): Promise<string>;
}

export const LIVE_SETUP_STEPS: DeviceSetupSteps = {
  setUpDevice: (userId) => setUpDevice(vault, userId),
  loadNotificationPrefs,
  ownName: async (userId) => (await readOwnProfile(userId)).name,
};

const LOADING: DeviceSetupState = { device: "loading", deviceId: "", name: "checking" };

/** "encryption setup failed:" with the error's name and message, or the thrown value as text. */
export function setupFailureText(failure: unknown): string {
  return failure instanceof Error ? `${failure.name}: ${failure.message}` : String(failure);
}

/** `me` changes identity each time the account becomes ready, and set-up then runs again. */
export function useDeviceSetup(
  me: Me | null,
  onKeysLost: () => void,
  steps: DeviceSetupSteps = LIVE_SETUP_STEPS,
): DeviceSetupState & { nameSaved: () => void } {
  const [state, setState] = useState<DeviceSetupState>(LOADING);
  const keysLost = useRef(onKeysLost);
  keysLost.current = onKeysLost;

  useEffect(() => {
    if (!me) return;
    let live = true;
    setState(LOADING);
    (async () => {
      const { deviceId } = await steps.setUpDevice(me.id);
      await steps.loadNotificationPrefs().catch(() => undefined);
      let name: NameStage = "ok";
      if (me.confirmed) name = await steps.ownName(me.id).then((own) => (own.trim() === "" ? "needed" : "ok"), () => "ok");
      if (live) setState({ device: "ready", deviceId, name });
    })().catch((failure: unknown) => {
      if (!live) return;
      if (failure instanceof DeviceKeysLost) keysLost.current();
      else if (failure instanceof SignedOut) void signOutAndLeave();
      else {
        console.error("encryption setup failed:", setupFailureText(failure));
        setState({ ...LOADING, device: "failed" });
      }
    });
    return () => {
      live = false;
    };
  }, [me, steps]);

  const nameSaved = useCallback(() => setState((now) => ({ ...now, name: "ok" })), []);
  return { ...state, nameSaved };
}
