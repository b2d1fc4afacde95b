// The chat info beside the chat view: who the chat is with, mute, auto-delete, the safety number,
// shared media, chat actions, and reporting or blocking the peer.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { badgesOf, BadgeRow, profileColourIndex, TrustNote } from "../badges";
import { BusinessInfo } from "../business/BusinessInfo";
import { useBusinessCard } from "../business/useBusinessCard";
import { isMuted, personaName, type Chat } from "../engine";
import { translate } from "../i18n";
import { Avatar, Button, Chip, ConfirmDialog, SafetyNumberView, SegmentedControl } from "../kit";
import { LinkButton, useOpenLink } from "../links";
import { autoDeleteChoice, autoDeleteOptions, CUSTOM_AUTO_DELETE, type AutoDeleteChoice } from "./auto-delete";
import { CustomHoursForm, ReportForm } from "./info-forms";
import { useInfoPanelOperations } from "./info-operations";
import { MUTE_CHOICES, mutedUntilOf, type MuteChoice } from "./mute-choices";
import { reportBody, type ReportReason } from "./report-reasons";
import type { SafetyCheck } from "./safety-number";
import { sharedMediaOf, type SharedMedia } from "./shared-media";
import { useSharedMediaSlot, type SharedMediaTab } from "./shared-media-slot";
import "./chat-info.css";

export interface ChatInfoPanelProps {
  chat: Chat;
  /** The id that stands for the user in this chat. */
  myId: string;
  /** The chat's display name. */
  name: string;
  bio?: string;
  photo?: string;
  /** Chat state changed: the app shell re-reads the chat and the list. */
  onChanged: () => void;
  onSafety: (result: SafetyCheck) => void;
  /** Leave the chat (after blocking). */
  onLeave: () => void;
  onClose: () => void;
}

type Confirming = "clear-both" | "block" | null;
type MediaTab = SharedMediaTab | "links";

const SAFETY_GROUP = /\d{5}/g;

/** A failed action's line: the error's own message, else the general one. */
function actionFailure(error: unknown): string {
  if (error instanceof Error && error.message !== "") return error.message;
  return translate("That didn’t work. Try again.");
}

/** What the panel shows of the chat until the app shell hands it the re-read chat. */
interface ShownPrefs {
  mutedUntil: string | null;
  autoDeleteSeconds: number;
  pinned: boolean;
  archived: boolean;
}

const prefsOf = (chat: Chat): ShownPrefs => ({
  mutedUntil: chat.mutedUntil,
  autoDeleteSeconds: chat.autoDeleteSeconds,
  pinned: chat.pinned,
  archived: chat.archived,
});

export function ChatInfoPanel({ chat, myId, name, bio, photo, onChanged, onSafety, onLeave, onClose }: ChatInfoPanelProps) {
  const operations = useInfoPanelOperations();
  const peer = chat.peer;
  const badges = badgesOf(peer?.badges);
  const anonymousPeer = badges.anonymous !== undefined;
  const personaChat = chat.as !== null;
  const [prefs, setPrefs] = useState(() => prefsOf(chat));
  const [media, setMedia] = useState<SharedMedia | null>(null);
  const [safety, setSafety] = useState<SafetyCheck | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [customOpen, setCustomOpen] = useState(false);
  const [reportOpen, setReportOpen] = useState(false);
  const [confirming, setConfirming] = useState<Confirming>(null);
  const links = useOpenLink();
  const card = useBusinessCard(peer && !anonymousPeer && !personaChat ? peer.id : undefined);
  const live = useRef(chat.id);
  const onSafetyRef = useRef(onSafety);
  onSafetyRef.current = onSafety;

  useEffect(() => setPrefs(prefsOf(chat)), [chat.mutedUntil, chat.autoDeleteSeconds, chat.pinned, chat.archived]);

  useEffect(() => {
    live.current = chat.id;
    setMedia(null);
    setSafety(null);
    setError(null);
    setCustomOpen(false);
    setReportOpen(false);
    setConfirming(null);
    const current = () => live.current === chat.id;
    operations.wholeArchive(chat.id).then(
      (entries) => current() && setMedia(sharedMediaOf(entries)),
      () => current() && setMedia(sharedMediaOf([])),
    );
    if (peer && !personaChat && !anonymousPeer) {
      operations.safety(myId, peer.id).then(
        (result) => {
          if (!current()) return;
          setSafety(result);
          onSafetyRef.current(result);
        },
        () => undefined,
      );
    }
    return () => {
      live.current = "";
    };
  }, [chat.id, myId, operations]);

  const act = async (task: () => Promise<void>): Promise<boolean> => {
    const openedFor = chat.id;
    setError(null);
    try {
      await task();
    } catch (failure) {
      if (live.current === openedFor) setError(actionFailure(failure));
      return false;
    }
    onChanged();
    return true;
  };

  const changePrefs = (fields: Partial<ShownPrefs>, send: () => Promise<void>) =>
    act(async () => {
      await send();
      setPrefs((shown) => ({ ...shown, ...fields }));
    });

  const mute = (choice: MuteChoice) => {
    const mutedUntil = mutedUntilOf(choice);
    void changePrefs({ mutedUntil }, () => operations.setChatPrefs(chat.id, { mutedUntil }));
  };
  const unmute = () => void changePrefs({ mutedUntil: null }, () => operations.setChatPrefs(chat.id, { mutedUntil: null }));

  const setAutoDelete = async (seconds: number) => {
    const done = await changePrefs({ autoDeleteSeconds: seconds }, () => operations.setAutoDelete(chat.id, seconds));
    if (done) setCustomOpen(false);
  };
  const chooseAutoDelete = (value: AutoDeleteChoice) => {
    if (value === CUSTOM_AUTO_DELETE) setCustomOpen(true);
    else {
      setCustomOpen(false);
      void setAutoDelete(Number(value));
    }
  };

  const leaveAfterBlock = () => {
    onClose();
    onLeave();
  };

  const block = async () => {
    setConfirming(null);
    if (!peer) return;
    if (await act(() => operations.block(chat, peer.id))) leaveAfterBlock();
  };

  const sendReport = async (reason: ReportReason, alsoBlock: boolean, message: string) => {
    if (!peer) return;
    const done = await act(() => operations.report(chat, reportBody(peer.id, reason, alsoBlock, message)));
    if (!done) return;
    setReportOpen(false);
    if (alsoBlock) leaveAfterBlock();
  };

  const clearBoth = () => {
    setConfirming(null);
    void act(() => operations.clearHistory(chat.id, true));
  };

  const muted = isMuted({ mutedUntil: prefs.mutedUntil });
  const choice = customOpen ? CUSTOM_AUTO_DELETE : autoDeleteChoice(prefs.autoDeleteSeconds);
  const handle = peer && peer.username !== "" ? `@${peer.username}` : null;

  return (
    <aside className="tw-info" aria-label={translate("Chat info")}>
      <header className="tw-info-head">
        <h2>{translate("Chat info")}</h2>
        <Button variant="ghost" size="sm" icon="close" label={translate("Close chat info")} onClick={onClose} />
      </header>

      <section className="tw-info-person">
        <Avatar
          name={name}
          size="lg"
          colorIndex={peer ? profileColourIndex(peer.badges) : "saved"}
          {...(photo && !anonymousPeer ? { photo } : {})}
        />
        <div className="tw-info-name">
          <bdi>{name}</bdi>
          {peer && <BadgeRow badges={peer.badges} status={1.4} />}
        </div>
        {anonymousPeer && <p className="tw-info-note">{translate("This is an anonymous profile: you can’t see who is behind it.")}</p>}
        {handle && handle !== name && (
          <p className="tw-info-handle">
            <bdi>{handle}</bdi>
          </p>
        )}
        {personaChat && (
          <p className="tw-info-note">{translate("You’re anonymous here as “{alias}”.", { alias: personaName(chat.as) })}</p>
        )}
        {bio && (
          <p className="tw-info-bio">
            <bdi>{bio}</bdi>
          </p>
        )}
      </section>

      {peer && !personaChat && <TrustNote badges={peer.badges} inline />}
      {card && <BusinessInfo card={card} />}

      {error && (
        <p className="tw-info-error" role="alert">
          {error}
        </p>
      )}

      <InfoSection title={translate("Mute for")}>
        {muted ? (
          <div className="tw-info-row">
            <span>{translate("Muted")}</span>
            <Button size="sm" onClick={unmute}>
              {translate("Unmute")}
            </Button>
          </div>
        ) : (
          <ChoiceChips
            label={translate("Mute notifications")}
            options={MUTE_CHOICES.map((option) => ({ value: option.value, label: translate(option.label) }))}
            onChoose={mute}
          />
        )}
      </InfoSection>

      <InfoSection title={translate("Auto-delete new messages")}>
        <ChoiceChips
          className="tw-info-auto-delete"
          label={translate("Auto-delete new messages")}
          options={autoDeleteOptions.map((option) => ({ value: option.value, label: translate(option.label) }))}
          selected={choice}
          onChoose={chooseAutoDelete}
        />
        {customOpen && <CustomHoursForm seconds={prefs.autoDeleteSeconds} onSet={(seconds) => void setAutoDelete(seconds)} />}
      </InfoSection>

      {peer && safety && (
        <details className="tw-info-encryption">
          <summary>{[translate("Encryption"), translate("Verified")].join(" · ")}</summary>
          <SafetyNumberView groups={safety.number.match(SAFETY_GROUP) ?? []} verified />
          <p className="tw-info-note">{translate("Every message is checked automatically. You both see the same number in this chat.")}</p>
        </details>
      )}

      <SharedMediaSection media={media} onOpenLink={links.ask} />

      <InfoSection>
        <div className="tw-info-actions">
          <Button
            icon={prefs.pinned ? "unpin" : "pin"}
            onClick={() => void changePrefs({ pinned: !prefs.pinned }, () => operations.setChatPrefs(chat.id, { pinned: !prefs.pinned }))}
          >
            {prefs.pinned ? translate("Unpin chat") : translate("Pin chat")}
          </Button>
          <Button
            icon={prefs.archived ? "unarchive" : "archive"}
            onClick={() => void changePrefs({ archived: !prefs.archived }, () => operations.setChatPrefs(chat.id, { archived: !prefs.archived }))}
          >
            {prefs.archived ? translate("Unarchive chat") : translate("Archive chat")}
          </Button>
          <Button icon="trash" onClick={() => void act(() => operations.clearHistory(chat.id, false))}>
            {translate("Clear history for me")}
          </Button>
          {chat.kind === "direct" && (
            <Button icon="trash" onClick={() => setConfirming("clear-both")}>
              {translate("Clear for both")}
            </Button>
          )}
          {peer && (
            <Button icon="warning" aria-expanded={reportOpen} onClick={() => setReportOpen((open) => !open)}>
              {translate("Report")}
            </Button>
          )}
          {peer && (
            <Button icon="eyeOff" variant="danger" onClick={() => setConfirming("block")}>
              {translate("Block {name}", { name })}
            </Button>
          )}
        </div>
        {reportOpen && peer && <ReportForm name={name} onSend={(reason, alsoBlock, message) => void sendReport(reason, alsoBlock, message)} />}
      </InfoSection>

      <ConfirmDialog
        open={confirming === "clear-both"}
        title={translate("Clear for both?")}
        confirmLabel={translate("Clear")}
        tone="danger"
        onConfirm={clearBoth}
        onCancel={() => setConfirming(null)}
      >
        {translate("Every message in this chat disappears for both of you.")}
      </ConfirmDialog>
      <ConfirmDialog
        open={confirming === "block"}
        title={translate("Block {name}?", { name })}
        confirmLabel={translate("Block")}
        tone="danger"
        onConfirm={() => void block()}
        onCancel={() => setConfirming(null)}
      >
        {translate("They can’t message you or see your profile.")}
      </ConfirmDialog>
      {links.dialog}
    </aside>
  );
}

interface ChoiceChipsProps<T extends string> {
  label: string;
  options: readonly { value: T; label: string }[];
  /** The current choice, marked as pressed; none for choices that act at once. */
  selected?: T;
  onChoose: (value: T) => void;
  className?: string;
}

function ChoiceChips<T extends string>({ label, options, selected, onChoose, className }: ChoiceChipsProps<T>) {
  return (
    <div className={className ? `tw-info-chips ${className}` : "tw-info-chips"} role="group" aria-label={label}>
      {options.map((option) => (
        <Chip key={option.value} selected={option.value === selected} onClick={() => onChoose(option.value)}>
          {option.label}
        </Chip>
      ))}
    </div>
  );
}

function InfoSection({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <section className="tw-info-section">
      {title && <h3>{title}</h3>}
      {children}
    </section>
  );
}

function SharedMediaSection({ media, onOpenLink }: { media: SharedMedia | null; onOpenLink: (href: string) => void }) {
  const slot = useSharedMediaSlot();
  const [tab, setTab] = useState<MediaTab>("photos");
  const tabs = media
    ? [
        { value: "photos", label: translate("Photos {n}", { n: media.photos.length }) },
        { value: "files", label: translate("Files {n}", { n: media.files.length }) },
        { value: "links", label: translate("Links {n}", { n: media.links.length }) },
      ]
    : [
        { value: "photos", label: translate("Photos") },
        { value: "files", label: translate("Files") },
        { value: "links", label: translate("Links") },
      ];
  return (
    <InfoSection title={translate("Shared media")}>
      <SegmentedControl label={translate("Shared media")} options={tabs} value={tab} onChange={(value) => setTab(value as MediaTab)} />
      <div className="tw-info-media">
        {!media ? (
          <p className="tw-info-note">{translate("Loading…")}</p>
        ) : tab === "links" ? (
          media.links.length === 0 ? (
            <p className="tw-info-note">{translate("No links yet.")}</p>
          ) : (
            <ul className="tw-info-links">
              {media.links.map((href, index) => (
                <li key={`${index}-${href}`}>
                  <LinkButton href={href} onOpen={onOpenLink} />
                </li>
              ))}
            </ul>
          )
        ) : slot.grid ? (
          slot.grid(tab, media[tab])
        ) : (
          <ul className="tw-info-files">
            {media[tab].map((item) => (
              <li key={`${item.messageId}-${item.file.fileId}`}>
                <bdi>{item.file.name}</bdi>
              </li>
            ))}
          </ul>
        )}
      </div>
    </InfoSection>
  );
}
