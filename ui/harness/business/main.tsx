// A test-only page with the engine page's harness, the business editor and the real chat view: a
// client signed in over the real engine, vault and core publishes its card and quick replies in
// the editor, and another opens the chat with it, drawn afresh on each `showChat`.
import { useEffect, useState, type Dispatch, type SetStateAction } from "react";
import { applyAppearance } from "../../src/appearance/appearance";
import * as business from "../../src/business";
import { BusinessEditor } from "../../src/business/BusinessEditor";
import { ChatView } from "../../src/chat-view/ChatView";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import * as vault from "../../src/vault";
import type { EngineHarness } from "../engine/main";
import { resume, signIn } from "../engine/signed-in";

export interface BusinessHarness extends EngineHarness {
  business: typeof business;
  /** Shows the business editor, read afresh. */
  showEditor(): void;
  /** Shows the chat view of the chat, read afresh (the peer's card through the page's cache). */
  showChat(chatId: string): Promise<void>;
  /** The language and palette of the page, applied without a reload; what is shown is drawn again. */
  look(lang: "en" | "ar", theme: "vault" | "daylight"): void;
}

type Shown =
  | { kind: "editor"; drawn: number }
  | { kind: "chat"; chat: engine.Chat; request: engine.MessageRequest | null; drawn: number };

let show: Dispatch<SetStateAction<Shown | null>> = () => undefined;
let drawn = 0;

function Host() {
  const [shown, setShown] = useState<Shown | null>(null);
  useEffect(() => {
    show = setShown;
  }, []);
  if (!shown) return <p>Business harness</p>;
  if (shown.kind === "editor") return <BusinessEditor key={shown.drawn} />;
  return (
    <div style={{ display: "flex", height: "100vh" }}>
      <ChatView
        key={shown.drawn}
        chat={shown.chat}
        myId={shown.chat.me}
        typingAt={0}
        peerRead={0}
        peerDelivered={0}
        readAt={0}
        request={shown.request}
        onBack={() => undefined}
        onChanged={() => undefined}
        onForward={() => undefined}
      />
    </div>
  );
}

const harness: BusinessHarness = {
  core,
  engine,
  message,
  vault,
  base64url,
  business,
  hookCalls: [],
  signIn,
  resume,
  showEditor() {
    show({ kind: "editor", drawn: ++drawn });
  },
  async showChat(chatId) {
    const chat = await engine.getChat(chatId);
    const requests = await engine.listMessageRequests();
    const request = chat.peer ? (requests.get(engine.messageRequestKey(chat.as, chat.peer.id)) ?? null) : null;
    show({ kind: "chat", chat, request, drawn: ++drawn });
  },
  look(lang, theme) {
    applyAppearance({ lang, theme }, () => undefined);
    show((shown) => shown && { ...shown, drawn: ++drawn });
  },
};

(window as unknown as { velmorHarness: BusinessHarness }).velmorHarness = harness;

mountPage(<Host />);
