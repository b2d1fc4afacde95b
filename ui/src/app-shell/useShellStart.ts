// The shell's start and its timers: engine, personas, privacy, the cached and live list, the start fragment,
// the realtime client, the official channel, the engine events; presence, reconciling and the profile-key sync.
import { useEffect } from "react";
import { translate } from "../i18n";
import { unlockAudioOnFirstPress } from "../notifications";
import { markSignedIn } from "../session/signed-in-marker";
import { laterFragment, startFragment, type StartFragment } from "./fragments";
import { CHECK_LOGINS_EVENT } from "./LoginChecks";
import type { ShellController } from "./shell-controller";

export const PROFILE_SYNC_FIRST = 3000;
export const PROFILE_SYNC_EVERY = 60_000;
export const PRESENCE_EVERY = 60_000;
export const RECONCILE_EVERY = 120_000;

const ignore = () => undefined;

export interface ShellStartOptions {
  userId: string;
  deviceId: string;
  confirmed: boolean;
  /** A "#with=" name: handled as a submitted user name. Kept the same while the shell stands. */
  onUsername: (username: string) => void;
}

function takeFragment(fragment: StartFragment | null, controller: ShellController, onUsername: (name: string) => void): void {
  if (!fragment) return;
  window.history.replaceState(window.history.state, "", "/chats/");
  if (fragment.kind === "with") onUsername(fragment.username);
  else controller.select(fragment.chatId);
}

/** Runs while the shell stands; everything it starts ends on unmount. */
export function useShellStart(controller: ShellController, { userId, deviceId, confirmed, onUsername }: ShellStartOptions): void {
  useEffect(() => {
    const { engine, store } = controller;
    let live = true;
    if (confirmed) engine.startMessaging(userId, deviceId);
    Promise.resolve()
      .then(() => engine.unreadBaseline())
      .then(
      (since) => live && store.update({ since }),
      () => live && store.update({ since: 0 }),
    );
    markSignedIn();
    unlockAudioOnFirstPress();
    const sync = () => void engine.syncProfileKeys().catch(ignore);
    let syncTimer = setTimeout(function repeat() {
      sync();
      syncTimer = setTimeout(repeat, PROFILE_SYNC_EVERY);
    }, PROFILE_SYNC_FIRST);
    if (!confirmed) {
      return () => {
        live = false;
        clearTimeout(syncTimer);
      };
    }

    engine
      .startPersonas()
      .catch(ignore)
      .then(() => live && controller.reloadList());
    engine.loadPrivacy().then((mode) => (controller.previewMode = mode), ignore);
    void controller.showCached();
    const firstLoad = controller.loadList().catch(() => live && store.update({ errorLine: translate("Could not load your chats.") }));
    // A "#with=" name may be a chat already listed: it is looked up once the first load has answered.
    const fragment = startFragment(window.location.hash);
    if (fragment?.kind === "with") void firstLoad.then(() => live && takeFragment(fragment, controller, onUsername));
    else takeFragment(fragment, controller, onUsername);
    const onHashChange = () => takeFragment(laterFragment(window.location.hash), controller, onUsername);
    window.addEventListener("hashchange", onHashChange);
    engine.startRealtime({
      onInbox: () => void engine.processInbox().catch(ignore),
      onTyping: (chatId, from) => controller.onTyping(chatId, from),
      onOfficial: () => {
        void controller.refreshOfficial();
        window.dispatchEvent(new Event(CHECK_LOGINS_EVENT));
      },
    });
    void controller.refreshOfficial();
    const stopListening = controller.listen();
    const reconcileTimer = setInterval(() => {
      if (document.visibilityState === "visible") engine.reconcileChats(store.get().chats).catch(ignore);
    }, RECONCILE_EVERY);
    return () => {
      live = false;
      clearTimeout(syncTimer);
      clearInterval(reconcileTimer);
      window.removeEventListener("hashchange", onHashChange);
      stopListening();
      engine.stopRealtime();
    };
  }, [controller, userId, deviceId, confirmed, onUsername]);
}

/** The direct chats' peers' presence: at once, every 60 s, and whenever that set of peers changes. */
export function usePresence(controller: ShellController, peerIds: string, active: boolean): void {
  useEffect(() => {
    if (!active || peerIds === "") return;
    const ids = peerIds.split(",");
    const query = () =>
      void controller.engine.queryPresence(ids).then((statuses) => controller.store.update({ presence: statuses }), ignore);
    query();
    const timer = setInterval(query, PRESENCE_EVERY);
    return () => clearInterval(timer);
  }, [controller, peerIds, active]);
}
