// A test-only page: a signed-in client (fresh vault and device) with the real engine, whose open chat is the real
// chat view inside its attachments, or the storage settings section, for the browser tests to drive through
// `window.velmorHarness`.
import { useEffect, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { applyAppearance } from "../../src/appearance/appearance";
import { ChatAttachments, startFileTransfer, StorageSettings } from "../../src/attachments";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { ChatView } from "../../src/chat-view/ChatView";
import { downloadCache } from "../../src/files/download-cache";
import { downloadFile } from "../../src/files/transfer";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import { loadNotificationPrefs, notificationPrefs, setNotificationPref } from "../../src/notifications";
import { startRealtime } from "../../src/realtime";
import * as vault from "../../src/vault";
import type { EngineHarness } from "../engine/main";
import { resume, signIn } from "../engine/signed-in";
import "../../src/settings/settings.css";

let redraw = () => undefined as void;

function ChatScreen({ chatId }: { chatId: string }) {
  const [chat, setChat] = useState<engine.Chat | null>(null);
  const [request, setRequest] = useState<engine.MessageRequest | null>(null);
  const [, setTick] = useState(0);
  useEffect(() => {
    let live = true;
    const read = async () => {
      const shown = await engine.getChat(chatId);
      const requests = await engine.listMessageRequests();
      if (!live) return;
      setChat(shown);
      setRequest(shown.peer ? (requests.get(engine.messageRequestKey(shown.as, shown.peer.id)) ?? null) : null);
    };
    void read();
    redraw = () => {
      setTick((tick) => tick + 1);
      void read();
    };
    const stop = engine.onEngineEvent("chats", () => void read());
    return () => {
      live = false;
      stop();
    };
  }, [chatId]);
  if (!chat) return <p>Loading the chat…</p>;
  return (
    <div style={{ display: "flex", height: "100vh" }}>
      <ChatAttachments key={chat.id} chat={chat} myId={chat.me}>
        <ChatView
          chat={chat}
          myId={chat.me}
          typingAt={0}
          peerRead={0}
          peerDelivered={0}
          readAt={0}
          request={request}
          onBack={() => undefined}
          onChanged={redraw}
          onForward={() => undefined}
        />
      </ChatAttachments>
    </div>
  );
}

let root: Root | undefined;
let screen: () => React.ReactNode = () => null;
/** Shows the screen; drawing it again (a new language) keeps its state. */
const render = (next?: () => React.ReactNode) => {
  if (next) screen = next;
  root ??= createRoot(document.getElementById("root")!);
  root.render(screen());
};

export interface AttachmentsHarness extends EngineHarness {
  /** Loads the preferences and connects the realtime socket. */
  goLive(): Promise<void>;
  show(chatId: string): void;
  storage(): void;
  autoPhotos(on?: boolean): Promise<boolean>;
  /** The attachment's bytes as a download gives them. */
  fileBytes(file: message.Attachment): Promise<number[]>;
  /** How many downloads the page keeps. */
  cachedDownloads(): number;
  look(lang: "en" | "ar", theme: "vault" | "daylight"): void;
}

const harness: AttachmentsHarness = {
  core,
  engine,
  message,
  vault,
  base64url,
  hookCalls: [],
  signIn,
  resume,
  async goLive() {
    await loadNotificationPrefs();
    startRealtime({ onInbox: () => void engine.processInbox(), onTyping: () => undefined });
    void engine.processInbox();
  },
  show(chatId) {
    render(() => <ChatScreen key={chatId} chatId={chatId} />);
  },
  storage() {
    render(() => (
      <div className="tw-settings-pane" style={{ maxWidth: 560, padding: 24 }}>
        <StorageSettings />
      </div>
    ));
  },
  async autoPhotos(on) {
    if (on !== undefined) await setNotificationPref("autoPhotos", on);
    return notificationPrefs().autoPhotos;
  },
  fileBytes: async (file) => Array.from(new Uint8Array(await (await downloadFile(file, () => undefined)).arrayBuffer())),
  cachedDownloads: () => downloadCache.size,
  look(lang, theme) {
    applyAppearance({ lang, theme }, () => undefined);
    redraw();
    render();
  },
};

startFileTransfer();
(window as unknown as { velmorHarness: AttachmentsHarness }).velmorHarness = harness;

mountPage(<p>Attachments harness</p>);
