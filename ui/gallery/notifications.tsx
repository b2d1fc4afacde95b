// The notification settings and the update panel for the gallery: a stand-in shell answers the
// version, the update status, its events and the autostart plug-in, and a demo privacy record stands for the
// account's.
import type { UpdateStatus } from "../src/bridge/shell-bridge";
import { NotificationsPane, type PrivacySettings } from "../src/notifications/NotificationsPane";
import { setTransport } from "../src/shell/transport";
import { UpdateBannerView, VersionRow } from "../src/updates";

let autostart = true;
const answers: Record<string, () => unknown> = {
  "plugin:app|version": () => "0.1.13",
  update_status: () => null,
  "plugin:event|listen": () => 1,
  "plugin:event|unlisten": () => null,
  "plugin:autostart|is_enabled": () => autostart,
  "plugin:autostart|enable": () => {
    autostart = true;
    return null;
  },
  "plugin:autostart|disable": () => {
    autostart = false;
    return null;
  },
};

// Other commands go on to the shell the page has, if any.
const shell = window.__SHELL__;
setTransport({
  invoke: (command, args, body) => {
    const answer = answers[command];
    if (answer) return Promise.resolve(answer());
    return shell ? shell.invoke(command, args, body) : Promise.reject("the desktop shell is not available");
  },
  transformCallback: (fn, once) => shell?.transformCallback(fn, once) ?? 1,
  unregisterCallback: (id) => shell?.unregisterCallback(id),
});

let privacy = { notificationPreview: "sender" } as PrivacySettings;
const getPrivacy = async () => privacy;
const putPrivacy = async (settings: PrivacySettings) => (privacy = settings);

const downloading = (downloaded: number, total: number | null): UpdateStatus => ({
  version: "0.2.0",
  notes: "",
  downloaded,
  total,
  ready: false,
});

export function NotificationsDemo() {
  return <NotificationsPane getPrivacy={getPrivacy} putPrivacy={putPrivacy} />;
}

export function UpdatesDemo() {
  return (
    <div className="gallery-stack">
      <UpdateBannerView status={downloading(3_000_000, null)} />
      <UpdateBannerView status={downloading(512, 1024)} />
      <UpdateBannerView status={{ version: "0.2.0", notes: "Faster start.", downloaded: 1024, total: 1024, ready: true }} />
      <VersionRow />
    </div>
  );
}
