// The read-only official channel: its header, its messages by day, and links through the one link dialog.
import { useEffect, useRef } from "react";
import { brand } from "../api/origins";
import { formatDayLabel, formatMessageTime, sameDay } from "../dates";
import { translate } from "../i18n";
import { Button, DateSeparator, Icon, LogoMark, MessageBox } from "../kit";
import { useOpenLink } from "../links";
import { RichText } from "../text";
import { markOfficialRead, setOfficialMuted, type OfficialChannelState } from "./official";
import "./official-channel.css";

export interface OfficialChannelProps {
  channel: OfficialChannelState;
  onBack: () => void;
  /** Fetch the channel again after a change made here. */
  onRefresh: () => void;
  /** Milliseconds for the day labels. */
  now?: number;
  prefs?: OfficialPrefs;
}

export interface OfficialPrefs {
  setMuted: (muted: boolean) => Promise<void>;
  markRead: () => Promise<void>;
}

const SERVICE_PREFS: OfficialPrefs = { setMuted: setOfficialMuted, markRead: markOfficialRead };

function Thread({ channel, now, onLink }: { channel: OfficialChannelState; now: number; onLink: (href: string) => void }) {
  const oldestFirst = [...channel.messages].reverse();
  return (
    <>
      {oldestFirst.map((message, index) => {
        const previous = oldestFirst[index - 1];
        return (
          <div key={message.id}>
            {(!previous || !sameDay(previous.at, message.at)) && <DateSeparator>{formatDayLabel(message.at, now)}</DateSeparator>}
            <MessageBox direction="in" time={formatMessageTime(message.at)} id={`official-${message.id}`}>
              <RichText text={message.body} onLink={onLink} />
            </MessageBox>
          </div>
        );
      })}
    </>
  );
}

export function OfficialChannel({ channel, onBack, onRefresh, now, prefs = SERVICE_PREFS }: OfficialChannelProps) {
  const link = useOpenLink();
  const thread = useRef<HTMLDivElement>(null);
  const count = channel.messages.length;
  const state = useRef({ unread: channel.unread, onRefresh, prefs, asking: link.asking, onBack });
  state.current = { unread: channel.unread, onRefresh, prefs, asking: link.asking, onBack };

  useEffect(() => {
    const box = thread.current;
    if (box) box.scrollTop = box.scrollHeight;
    const { unread, prefs: current, onRefresh: refresh } = state.current;
    if (unread > 0) current.markRead().then(refresh, () => undefined);
  }, [count]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || state.current.asking) return;
      event.preventDefault();
      state.current.onBack();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);

  const toggleMute = () => prefs.setMuted(!channel.muted).then(onRefresh, () => undefined);

  return (
    <section className="tw-official" aria-label={brand.name}>
      <header className="tw-official-header">
        <Button icon="back" label={translate("Back to chats")} variant="ghost" onClick={onBack} />
        <span className="tw-avatar tw-avatar-owl" aria-hidden="true">
          <LogoMark size={30} decorative />
        </span>
        <div className="tw-official-title">
          <span className="tw-official-name">
            <bdi>{brand.name}</bdi>
            <Icon className="tw-official-check" name="check" size={14} strokeWidth={2.2} label={translate("Official")} />
          </span>
          <span className="tw-official-line">{translate("Official messages")}</span>
        </div>
        <Button size="sm" icon={channel.muted ? "bell" : "muted"} onClick={() => void toggleMute()}>
          {channel.muted ? translate("Unmute") : translate("Mute")}
        </Button>
      </header>
      <div ref={thread} className="tw-official-thread" role="log" aria-label={translate("Official messages")}>
        {count === 0 ? (
          <p className="tw-official-empty">{translate("No official messages yet.")}</p>
        ) : (
          <Thread channel={channel} now={now ?? Date.now()} onLink={link.ask} />
        )}
      </div>
      <footer className="tw-official-footer">{translate("Only {name} can send messages here.", { name: brand.name })}</footer>
      {link.dialog}
    </section>
  );
}
