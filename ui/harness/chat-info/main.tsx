// A test-only page with the engine page's harness and the chat info panel: it mounts the real
// `ChatInfoPanel` for a chat of the signed-in client, over the real engine, vault and core, and
// records what the panel tells its host.
import { useEffect, useState, type Dispatch, type SetStateAction } from "react";
import { applyAppearance } from "../../src/appearance/appearance";
import { ChatInfoPanel } from "../../src/chat-view/ChatInfoPanel";
import * as safety from "../../src/chat-view/safety-number";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as engine from "../../src/engine";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import * as vault from "../../src/vault";
import type { EngineHarness } from "../engine/main";
import { resume, signIn } from "../engine/signed-in";

export interface ChatInfoHarness extends EngineHarness {
  safety: typeof safety;
  /** Shows the panel for the chat, named as given; answers once the chat is read. */
  showPanel(chatId: string, name: string): Promise<void>;
  /** The language and palette of the page, applied without a reload; the panel is drawn again. */
  look(lang: "en" | "ar", theme: "vault" | "daylight"): void;
  /** What the panel told its host: "changed", "leave", "close", "safety <number> <changed>". */
  events: string[];
}

interface Shown {
  chat: engine.Chat;
  name: string;
  /** Changes with each look, so the panel is drawn afresh. */
  drawn: number;
}

let show: Dispatch<SetStateAction<Shown | null>> = () => undefined;
const events: string[] = [];

function PanelHost() {
  const [shown, setShown] = useState<Shown | null>(null);
  useEffect(() => {
    show = setShown;
  }, []);
  if (!shown) return <p>Chat info harness</p>;
  const reread = () => {
    events.push("changed");
    engine.getChat(shown.chat.id).then(
      (chat) => setShown((current) => current && { ...current, chat }),
      () => undefined,
    );
  };
  return (
    <div style={{ height: "100vh", display: "flex", justifyContent: "flex-end" }}>
      <ChatInfoPanel
        key={shown.drawn}
        chat={shown.chat}
        myId={shown.chat.me}
        name={shown.name}
        bio="Plays the cello on Sundays."
        onChanged={reread}
        onSafety={(result) => events.push(`safety ${result.number} ${result.changed}`)}
        onLeave={() => events.push("leave")}
        onClose={() => events.push("close")}
      />
    </div>
  );
}

const harness: ChatInfoHarness = {
  core,
  engine,
  message,
  vault,
  base64url,
  safety,
  hookCalls: [],
  events,
  signIn,
  resume,
  async showPanel(chatId, name) {
    const chat = await engine.getChat(chatId);
    show({ chat, name, drawn: Date.now() });
  },
  look(lang, theme) {
    applyAppearance({ lang, theme }, () => undefined);
    show((shown) => shown && { ...shown, drawn: shown.drawn + 1 });
  },
};

(window as unknown as { velmorHarness: ChatInfoHarness }).velmorHarness = harness;

mountPage(<PanelHost />);
