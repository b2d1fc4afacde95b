// The app shell's search panel, dialogs and official channel for the gallery, on demo records: every
// request they would make is answered here, so nothing leaves the page.
import { useState } from "react";
import { ApiError } from "../src/api/api-error";
import type { Chat } from "../src/engine/chat";
import type { FoundUser } from "../src/engine/people";
import type { MessageEntry } from "../src/message";
import { ForwardDialog } from "../src/app-shell/ForwardDialog";
import { NewChatDialog } from "../src/app-shell/NewChatDialog";
import type { Contact } from "../src/app-shell/new-chat";
import { OfficialChannel } from "../src/app-shell/OfficialChannel";
import { NO_OFFICIAL, officialOf, type OfficialChannelState } from "../src/app-shell/official";
import { SearchPanel, type Searchers } from "../src/app-shell/SearchPanel";
import { StartAsDialog } from "../src/app-shell/StartAsDialog";
import { testChat } from "../src/app-shell/testing";
import "./app-shell.css";

const ME = "00000000-0000-4000-8000-0000000000aa";
const HOUR = 3_600_000;
const now = Date.now();

const demoChat = (id: string, username: string, fields: Partial<Chat> = {}) =>
  testChat(id, { me: ME, peer: { id: `user-${id}`, username, badges: {} }, ...fields });

const CHATS: Chat[] = [
  demoChat("s", "", { kind: "self", peer: null }),
  demoChat("c1", "mara_lind", { peer: { id: "user-c1", username: "mara_lind", badges: { verified: true } } }),
  demoChat("c2", "marcus", { peer: { id: "user-c2", username: "marcus", badges: { premium: true } } }),
  demoChat("c3", "quiet_fox", { as: "00000000-0000-4000-8000-0000000000bb", peer: { id: "user-c3", username: "martina", badges: {} } }),
  demoChat("c4", "sam_reed"),
];

const entry = (chatId: string, messageId: string, hoursAgo: number, text: string): MessageEntry => ({
  messageId,
  chatId,
  from: `user-${chatId}`,
  at: now - hoursAgo * HOUR,
  text,
});

const FOUND: FoundUser[] = [
  { id: "user-c1", username: "mara_lind", badges: {} },
  { id: "user-p1", username: "mariam", badges: { verified: true } },
  { id: "user-p2", username: "mar_tinez", badges: {} },
];

const SEARCHERS: Searchers = {
  users: async (query) => FOUND.filter((user) => user.username.includes(query.toLowerCase())),
  messages: async (_chats, match) =>
    [
      entry("c2", "m3", 2, "Did you see the **market** on Saturday?"),
      entry("c4", "m2", 30, "Marmalade recipe: oranges, sugar, patience"),
      entry("s", "m1", 200, "Remember: march rent"),
    ].filter((found) => found.text.toLowerCase().includes(match)),
};

const CONTACTS: Contact[] = [
  { id: "user-c1", username: "mara_lind", badges: { verified: true }, name: "" },
  { id: "user-c2", username: "marcus", badges: {}, name: "" },
  { id: "user-c4", username: "sam_reed", badges: {}, name: "" },
];

/** The official channel's demo messages: links with every warning, and texts that look like markup. */
const OFFICIAL = officialOf({
  messages: [
    {
      id: "o4",
      body: "Watch out for look-alike links such as http://bank.example@xn--pple-43d.example/login?next=%2Fpay, we never send those.",
      createdAt: new Date(now - HOUR).toISOString(),
    },
    { id: "o3", body: "Texts are only ever text: <img src=x onerror=alert(1)> <script>alert(2)</script>", createdAt: new Date(now - 2 * HOUR).toISOString() },
    { id: "o2", body: "**New:** search your messages from the chat list. Read more at https://velmor.example/news", createdAt: new Date(now - 26 * HOUR).toISOString() },
    { id: "o1", body: "Welcome to Velmor! Messages here come from the team.", createdAt: new Date(now - 30 * 24 * HOUR).toISOString() },
  ],
  muted: false,
  unread: 0,
});

function Official({ start }: { start: OfficialChannelState }) {
  const [channel, setChannel] = useState(start);
  return (
    <div className="gallery-shell-main">
      <OfficialChannel
        channel={channel}
        onBack={() => undefined}
        onRefresh={() => undefined}
        prefs={{ setMuted: async (muted) => setChannel((shown) => ({ ...shown, muted })), markRead: async () => undefined }}
      />
    </div>
  );
}

const noOne = () => Promise.reject(new ApiError({ status: 404, code: "not_found", message: "Not found." }));
const ignore = () => undefined;

export function ShellShot({ scene }: { scene: string }) {
  switch (scene) {
    case "search":
    case "search-empty":
      return (
        <main className="gallery gallery-shell-side">
          <SearchPanel query={scene === "search" ? "mar" : "zzzz"} chats={CHATS} searchers={SEARCHERS} onOpenChat={ignore} onSubmitUsername={ignore} onChatMenu={ignore} />
        </main>
      );
    case "start-as":
      return <StartAsDialog username="sam_reed" starters={{ asMe: noOne, anonymously: noOne }} onStarted={ignore} onCancel={ignore} />;
    case "new-chat":
      return <NewChatDialog contacts={async () => CONTACTS} searchPeople={SEARCHERS.users} onPick={ignore} onClose={ignore} />;
    case "forward":
      return (
        <ForwardDialog
          entry={{ ...entry("c2", "m9", 1, "See you at the market"), fa: true }}
          authorName="Marcus Vale"
          chats={CHATS}
          onPick={ignore}
          onClose={ignore}
        />
      );
    case "official-empty":
      return <Official start={NO_OFFICIAL} />;
    default:
      return <Official start={OFFICIAL} />;
  }
}
