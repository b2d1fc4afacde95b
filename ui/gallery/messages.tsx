// The message texts, links, badges, chat rows, bubbles and the pop-up menu for the gallery, in all
// their states; ?link opens the link confirmation with both warnings and ?menu the menu at the corner.
import { useState } from "react";
import { BadgeRow, TrustNote } from "../src/badges";
import { ChatRow } from "../src/chat-row";
import { formatDayLabel, formatListTime, formatMessageTime } from "../src/dates";
import { Button, ContextMenu, DateSeparator, LogoMark, MessageBox } from "../src/kit";
import { LinkButton, OpenLinkDialog, useOpenLink } from "../src/links";
import { RichText } from "../src/text";

const NOW = Date.now();
const HOUR = 3_600_000;
const DAY = 24 * HOUR;

const TEXTS = [
  "**Bold**, __underlined__, ~~struck~~ and *italic* with `inline code`.",
  "> A quoted line\n> and its second line\nThe answer below it.",
  "The ending is ||a secret spoiler|| until you tap it.",
  "Read https://velmor.example/docs/start, write mailto:help@velmor.example or try http://plain.example.",
  'Hostile text stays text: <img src=x onerror="alert(1)"> <script>alert(1)</script>',
  "مرحبا! هذه رسالة باللغة العربية مع رابط https://velmor.example/ar",
];

export function MessagesDemo() {
  const link = useOpenLink();
  return (
    <div className="gallery-stack">
      <DateSeparator>{formatDayLabel(NOW - 8 * DAY, NOW)}</DateSeparator>
      {TEXTS.map((text, index) => (
        <MessageBox key={text} direction={index % 2 ? "out" : "in"} time={formatMessageTime(NOW - (6 - index) * HOUR)} status={(["sending", "sent", "delivered", "read"] as const)[index % 4]}>
          <RichText text={text} onLink={link.ask} />
        </MessageBox>
      ))}
      <DateSeparator>{formatDayLabel(NOW, NOW)}</DateSeparator>
      <MessageBox direction="in" time={formatMessageTime(NOW)}>
        <RichText text="🦉" onLink={link.ask} />
      </MessageBox>
      <MessageBox direction="out" time={formatMessageTime(NOW)} status="read">
        <RichText text="🔥 👍 ❤️" onLink={link.ask} />
      </MessageBox>
      <MessageBox direction="in" time={formatMessageTime(NOW)}>
        <RichText text="Four are not big: 🔥🔥🔥🔥 and :party_owl: stays a code." onLink={link.ask} />
      </MessageBox>
      <MessageBox direction="out" media time={formatMessageTime(NOW)} status="delivered">
        <LogoMark size={160} label="A photo" />
      </MessageBox>
      <div className="gallery-row">
        <LinkButton href="https://velmor.example/help" onOpen={link.ask}>
          velmor.example/help
        </LinkButton>
        <LinkButton href="https://velmor.example/privacy" onOpen={link.ask} note={false} />
      </div>
      {link.dialog}
    </div>
  );
}

const LABELS = {
  good: { text: "Support", tone: "good", description: "Answers questions about the app" },
  info: { text: "Bot", tone: "info" },
  warning: { text: "New account", tone: "warning" },
  danger: { text: "Reported for scams", tone: "danger" },
};

const BADGES: [string, Record<string, unknown>][] = [
  ["verified, star, own label", { verified: true, premium: true, ownLabel: "Designer" }],
  ["staff with a label", { staff: true, verified: true, label: LABELS.good }],
  ["info label", { label: LABELS.info }],
  ["warning label", { label: LABELS.warning, ownLabel: "hidden by the label" }],
  ["danger label", { label: LABELS.danger }],
  ["anonymous", { anonymous: "Quiet Fox", verified: true }],
];

export function BadgesDemo() {
  return (
    <div className="gallery-stack">
      {BADGES.map(([name, badges]) => (
        <div className="gallery-row" key={name}>
          <strong>{name}</strong>
          <BadgeRow badges={badges} />
          <BadgeRow badges={badges} size={13} />
        </div>
      ))}
      <TrustNote badges={{ staff: true }} />
      <TrustNote badges={{ label: LABELS.danger }} />
      <TrustNote badges={{ label: LABELS.warning }} />
      <TrustNote badges={{ label: LABELS.good }} inline />
    </div>
  );
}

const ignore = () => undefined;

export function ChatRowsDemo() {
  const [selected, setSelected] = useState("maya");
  const row = (id: string) => ({ selected: selected === id, onClick: () => setSelected(id), onMenu: ignore });
  return (
    <div className="gallery-list">
      <ChatRow {...row("saved")} saved name="Saved Messages" preview="Notes, links and files for yourself" />
      <ChatRow {...row("official")} official name="Velmor" preview="Welcome to Velmor! Here is how to start." time={formatListTime(NOW - 2 * HOUR, NOW)} unread={2} muted />
      <ChatRow {...row("maya")} name="Maya Lind" preview="See you at nine" time={formatListTime(NOW - HOUR, NOW)} unread={3} online badges={{ verified: true, premium: true }} status="read" />
      <ChatRow {...row("sam")} name="@sam" preview="typing…" live time={formatListTime(NOW - 3 * DAY, NOW)} pinned timer status="delivered" />
      <ChatRow {...row("fox")} name="Quiet Fox" preview="Who is this?" time={formatListTime(NOW - 9 * DAY, NOW)} markedUnread badges={{ anonymous: "Quiet Fox" }} />
      <ChatRow {...row("team")} name="Ops team" preview="Muted chats count grey" time={formatListTime(NOW - 30 * DAY, NOW)} unread={128} muted colorIndex={7} status="sending" />
      <ChatRow {...row("risk")} name="Prize desk" preview="You won!" badges={{ label: LABELS.danger }} status="sent" />
    </div>
  );
}

/** Shown alone at ?link: the confirmation with the http and hidden-name warnings. */
export function LinkDialogDemo() {
  const [href, setHref] = useState<string | null>("http://bank.example@xn--pple-43d.example/login?next=%2Fpay");
  return (
    <main className="gallery">
      <Button onClick={() => setHref("https://velmor.example/docs/")}>Ask again</Button>
      <OpenLinkDialog href={href} onClose={() => setHref(null)} />
    </main>
  );
}

/** Shown alone at ?menu: the menu opened at the window's bottom-right corner. */
export function MenuDemo() {
  return (
    <main className="gallery">
      <ContextMenu
        x={100_000}
        y={100_000}
        label="Chat actions"
        header={<strong>Maya Lind</strong>}
        items={[
          { label: "Pin", icon: "pin", onSelect: ignore },
          { label: "Mute", icon: "muted", onSelect: ignore },
          { label: "Mark as unread", icon: "unread", onSelect: ignore },
          { label: "Hidden item", hidden: true, onSelect: ignore },
          { label: "Archive", icon: "archive", onSelect: ignore },
          { label: "Delete chat", icon: "trash", danger: true, onSelect: ignore },
        ]}
        onClose={ignore}
      />
    </main>
  );
}
