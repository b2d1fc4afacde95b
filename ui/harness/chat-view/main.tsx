// A test-only page that signs a client in from a session's tokens (a fresh vault and device, as
// sign-in leaves them), starts messaging with the realtime socket, and mounts the real chat view of
// one chat for the browser tests to drive through `window.velmorHarness`.
import { useEffect, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { applyAppearance } from "../../src/appearance/appearance";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { ChatView } from "../../src/chat-view/ChatView";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import { startRealtime } from "../../src/realtime";
import { reloadPrivacySummary } from "../../src/session/privacy-summary";
import * as vault from "../../src/vault";
import type { ReadMarks } from "../../src/vault/contents";
import type { EngineHarness } from "../engine/main";
import { resume, signIn } from "../engine/signed-in";

/** What the view asked of the page around it. */
const heard = { forwarded: [] as Array<{ messageId: string; authorName: string }>, left: 0, changed: 0 };
const typing: Record<string, number> = {};
let redraw = () => undefined as void;

interface Shown {
  chat: engine.Chat;
  marks: ReadMarks;
  since: number;
  request: engine.MessageRequest | null;
}

async function readShown(chatId: string): Promise<Shown> {
  const chat = await engine.getChat(chatId);
  const [marks, since, requests] = await Promise.all([engine.readMarks(), engine.unreadBaseline(), engine.listMessageRequests()]);
  const request = chat.peer ? (requests.get(engine.messageRequestKey(chat.as, chat.peer.id)) ?? null) : null;
  return { chat, marks: marks[chatId] ?? {}, since, request };
}

function ChatScreen({ chatId }: { chatId: string }) {
  const [shown, setShown] = useState<Shown | null>(null);
  const [, setTick] = useState(0);
  useEffect(() => {
    let live = true;
    const read = () => readShown(chatId).then((next) => live && setShown(next), () => undefined);
    void read();
    redraw = () => {
      setTick((tick) => tick + 1);
      void read();
    };
    const stops = [engine.onEngineEvent("chats", read), engine.onEngineEvent("read", read)];
    return () => {
      live = false;
      stops.forEach((stop) => stop());
    };
  }, [chatId]);
  if (!shown) return <p>Loading the chat…</p>;
  if (heard.left > 0) return <p>Left the chat</p>;
  const { chat, marks, since, request } = shown;
  return (
    <div style={{ display: "flex", height: "100vh" }}>
      <ChatView
        chat={chat}
        myId={chat.me}
        typingAt={typing[chat.id] ?? 0}
        peerRead={marks.peerRead ?? 0}
        peerDelivered={marks.peerDelivered ?? 0}
        readAt={marks.read ?? since}
        request={request}
        onBack={() => {
          heard.left += 1;
          redraw();
        }}
        onChanged={() => {
          heard.changed += 1;
          redraw();
        }}
        onForward={(entry, authorName) => heard.forwarded.push({ messageId: entry.messageId, authorName })}
      />
    </div>
  );
}

let root: Root | undefined;

export interface ChatViewHarness extends EngineHarness {
  heard: typeof heard;
  /** Turns read receipts and typing on for the account and connects the realtime socket. */
  goLive(): Promise<void>;
  /** Mounts the chat view of the chat in place of the page. */
  show(chatId: string): void;
  /** Takes the chat view away, as choosing no chat would. */
  hide(): void;
  /** The language and palette of what is shown. */
  look(lang: "en" | "ar", theme: "vault" | "daylight"): void;
}

const harness: ChatViewHarness = {
  core,
  engine,
  message,
  vault,
  base64url,
  heard,
  hookCalls: [],
  signIn,
  resume,
  async goLive() {
    const settings = await engine.getPrivacy();
    await engine.putPrivacy({ ...(settings as engine.WholePrivacySettings), readReceipts: true, typingIndicators: true });
    await reloadPrivacySummary();
    startRealtime({
      onInbox: () => void engine.processInbox(),
      onTyping: (chatId, userId) => {
        if (engine.isOwnIdentity(userId)) return;
        typing[chatId] = Date.now();
        redraw();
      },
    });
    void engine.processInbox();
  },
  show(chatId) {
    const container = document.getElementById("root")!;
    root ??= createRoot(container);
    root.render(<ChatScreen key={chatId} chatId={chatId} />);
  },
  hide() {
    root?.render(<p>No chat open</p>);
  },
  look(lang, theme) {
    applyAppearance({ lang, theme }, () => undefined);
    redraw();
  },
};

(window as unknown as { velmorHarness: ChatViewHarness }).velmorHarness = harness;

mountPage(<p>Chat view harness</p>);
