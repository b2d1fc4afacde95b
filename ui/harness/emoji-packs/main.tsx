// A test-only page with the engine page's harness and the custom emoji and badge views: it draws a
// chat's messages through the real rich text with its custom emoji and pack dialog, the packs pane,
// the badge card and a peer's badge row, over the real engine, vault, core and service.
import { useEffect, useState, type Dispatch, type ReactNode, type SetStateAction } from "react";
import { apiClient } from "../../src/api/client";
import { expectData } from "../../src/api/expect-data";
import { applyAppearance } from "../../src/appearance/appearance";
import { BadgeRow } from "../../src/badges";
import { base64url } from "../../src/codec/base64";
import * as core from "../../src/core";
import * as emoji from "../../src/emoji";
import { emojiImageBytes } from "../../src/emoji/emoji-image";
import * as engine from "../../src/engine";
import { mountPage } from "../../src/layout/mountPage";
import * as message from "../../src/message";
import { loadAccountInfo } from "../../src/session/account-limits";
import { withSession } from "../../src/session/with-session";
import { RichText } from "../../src/text";
import * as vault from "../../src/vault";
import type { EngineHarness } from "../engine/main";
import { resume, signIn } from "../engine/signed-in";

export type Scene =
  | { kind: "chat"; chatId: string; myId: string; fromStaff: boolean }
  | { kind: "text"; text: string; refs: message.EmojiRef[]; fromStaff: boolean }
  | { kind: "thread"; messages: { text: string; refs: message.EmojiRef[] }[] }
  | { kind: "pane" }
  | { kind: "card" }
  | { kind: "badges"; userId: string }
  | { kind: "status-button" };

export interface Prepared {
  w: number;
  h: number;
  bytes: number;
  type: string;
  /** RGBA at the given points of the made emoji. */
  samples: number[][];
}

export interface EmojiPacksHarness extends EngineHarness {
  emoji: typeof emoji;
  show(scene: Scene): Promise<void>;
  look(lang: "en" | "ar", theme: "vault" | "daylight"): void;
  /** A w × h PNG, left half red and right half blue, or random noise in every channel, alpha too. */
  picture(w: number, h: number, noise: boolean): Promise<number[]>;
  /** The emoji made of the bytes, or the failure's message. */
  prepare(bytes: number[] | { zeros: number }, points: Array<[number, number]>): Promise<Prepared | string>;
  /** `prepare` on a canvas that answers every encode with PNG, as WebKitGTK's does, and the encodes it asked for. */
  prepareOnPngCanvas(bytes: number[]): Promise<{ outcome: Prepared | string; encodes: number }>;
  /** GET "/v1/emoji/items/{id}" as bytes, in the session. */
  emojiItem(id: string): Promise<unknown>;
  /** The messages of the chat the engine raised since the page loaded. */
  messages(chatId: string): message.MessageEntry[];
  /** The user's badge settings as the service now has them. */
  badgeSettings(): Promise<unknown>;
  /** A file of the bytes, for the pack changes. */
  file(bytes: number[], name: string): File;
}

let show: Dispatch<SetStateAction<ReactNode>> = () => undefined;

function Host() {
  const [scene, setScene] = useState<ReactNode>(<p>Emoji packs harness</p>);
  useEffect(() => {
    show = setScene;
  }, []);
  return <div className="harness-emoji">{scene}</div>;
}

// Every message the engine raised since the page loaded, for the chat scenes.
const seen: message.MessageEntry[] = [];
const seenListeners = new Set<() => void>();
engine.onEngineEvent("message", (entry) => {
  seen.push(entry);
  for (const listener of seenListeners) listener();
});

function ChatScene({ chatId, myId, fromStaff }: { chatId: string; myId: string; fromStaff: boolean }) {
  const [entries, setEntries] = useState<message.MessageEntry[]>([]);
  const [open, setOpen] = useState<{ ref: message.EmojiRef; from: string; mine: boolean }>();
  useEffect(() => {
    const fold = () => setEntries(message.foldEntries(seen.filter((entry) => entry.chatId === chatId)).messages);
    fold();
    seenListeners.add(fold);
    return () => {
      seenListeners.delete(fold);
    };
  }, [chatId]);
  return (
    <div style={{ padding: 16, display: "grid", gap: 8 }}>
      {entries.map((entry) => (
        <div key={entry.messageId} className="harness-message">
          <RichText
            text={entry.text ?? ""}
            emoji={entry.emoji ?? []}
            fromStaff={fromStaff}
            onLink={() => {}}
            onEmoji={(ref) => setOpen({ ref, from: entry.from, mine: entry.from === myId })}
          />
          {Object.keys(entry.reactions ?? {}).map((reaction) => (
            <span key={reaction} className="harness-reaction">
              {entry.reactionRefs?.[reaction] ? <emoji.CustomEmoji refData={entry.reactionRefs[reaction]!} size={18} /> : reaction}
            </span>
          ))}
        </div>
      ))}
      {open && <emoji.EmojiPackDialog ref={open.ref} from={open.from} mine={open.mine} onClose={() => setOpen(undefined)} />}
    </div>
  );
}

function BadgesScene({ userId }: { userId: string }) {
  const [badges, setBadges] = useState<unknown>();
  useEffect(() => {
    void withSession(() => expectData(apiClient().GET("/v1/users/{userId}", { params: { path: { userId } } }))).then((user) => setBadges(user.badges));
  }, [userId]);
  if (!badges) return null;
  return (
    <p className="harness-badges">
      Peer <BadgeRow badges={badges as Record<string, unknown>} size={15} status={1.3} />
    </p>
  );
}

async function sceneNode(scene: Scene): Promise<ReactNode> {
  switch (scene.kind) {
    case "chat":
      return <ChatScene chatId={scene.chatId} myId={scene.myId} fromStaff={scene.fromStaff} />;
    case "text":
      return <RichText text={scene.text} emoji={scene.refs} fromStaff={scene.fromStaff} onLink={() => {}} />;
    case "thread":
      return (
        <div className="harness-thread">
          {scene.messages.map((each, index) => (
            <RichText key={index} text={each.text} emoji={each.refs} onLink={() => {}} />
          ))}
        </div>
      );
    case "pane":
      return <emoji.EmojiPacksPane />;
    case "card": {
      const info = await loadAccountInfo(true);
      const { userId, username } = await withSession(() => expectData(apiClient().GET("/v1/accounts/me"))).then((me) => ({ userId: me.id, username: me.username }));
      return <emoji.BadgeSettingsCard info={info} username={username} userId={userId} />;
    }
    case "badges":
      return <BadgesScene userId={scene.userId} />;
    case "status-button":
      return <emoji.EmojiStatusButton name="Ada Lovelace" />;
  }
}

async function picture(w: number, h: number, noise: boolean): Promise<number[]> {
  const canvas = new OffscreenCanvas(w, h);
  const context = canvas.getContext("2d")!;
  if (noise) {
    const pixels = context.createImageData(w, h);
    for (let at = 0; at < pixels.data.length; at += 65_536) crypto.getRandomValues(pixels.data.subarray(at, at + 65_536));
    context.putImageData(pixels, 0, 0);
  } else {
    context.fillStyle = "#ff0000";
    context.fillRect(0, 0, w / 2, h);
    context.fillStyle = "#0000ff";
    context.fillRect(w / 2, 0, w / 2, h);
  }
  return Array.from(new Uint8Array(await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer()));
}

async function prepare(bytes: number[] | { zeros: number }, points: Array<[number, number]>): Promise<Prepared | string> {
  const source = Array.isArray(bytes) ? new Blob([new Uint8Array(bytes)]) : new Blob([new Uint8Array(bytes.zeros)]);
  try {
    const made = await emojiImageBytes(source);
    const type = new Uint8Array(made)[0] === 0x89 ? "image/png" : "image/webp";
    const bitmap = await createImageBitmap(new Blob([made as Uint8Array<ArrayBuffer>], { type }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d")!;
    context.drawImage(bitmap, 0, 0);
    const samples = points.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data));
    return { w: bitmap.width, h: bitmap.height, bytes: made.length, type, samples };
  } catch (error) {
    return (error as Error).message;
  }
}

async function prepareOnPngCanvas(bytes: number[]): Promise<{ outcome: Prepared | string; encodes: number }> {
  const encode = OffscreenCanvas.prototype.convertToBlob;
  let encodes = 0;
  OffscreenCanvas.prototype.convertToBlob = function (this: OffscreenCanvas) {
    encodes += 1;
    return encode.call(this, { type: "image/png" });
  };
  try {
    return { outcome: await prepare(bytes, []), encodes };
  } finally {
    OffscreenCanvas.prototype.convertToBlob = encode;
  }
}

emoji.installEmojiViews();

const harness: EmojiPacksHarness = {
  core,
  engine,
  message,
  vault,
  base64url,
  emoji,
  hookCalls: [],
  signIn,
  resume,
  async show(scene) {
    show(await sceneNode(scene));
  },
  look(lang, theme) {
    applyAppearance({ lang, theme }, () => undefined);
  },
  picture,
  prepare,
  prepareOnPngCanvas,
  badgeSettings: async () => (await loadAccountInfo(true)).mine,
  messages: (chatId) => seen.filter((entry) => entry.chatId === chatId),
  emojiItem: (id) => withSession(() => apiClient().GET("/v1/emoji/items/{id}", { params: { path: { id } }, parseAs: "arrayBuffer" })),
  file: (bytes, name) => new File([new Uint8Array(bytes)], name, { type: "image/png" }),
};

(window as unknown as { velmorHarness: EmojiPacksHarness }).velmorHarness = harness;

mountPage(<Host />);
