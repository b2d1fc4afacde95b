// The view of one open chat: header, notes, thread, reply bar and composer.
import { useCallback, useEffect, useMemo, useRef, useState, type ClipboardEvent, type DragEvent } from "react";
import { badgesOf, profileColourIndex } from "../badges";
import { matchQuickReplies, type QuickReply } from "../business";
import { AboutBusiness } from "../business/AboutBusiness";
import { QuickReplyList } from "../business/QuickReplyList";
import { useBusinessCard } from "../business/useBusinessCard";
import { chatDisplayName } from "../chat-row";
import { isMuted, personaName, presenceLabel, type Chat, type MessageRequest, type OutgoingFile } from "../engine";
import { EmojiPackDialog, EmojiPopover } from "../emoji";
import { currentLanguage, translate } from "../i18n";
import { Button, ConfirmDialog, ContextMenu, Notice, SearchField, type ContextMenuItem } from "../kit";
import { useOpenLink } from "../links";
import { foldEntries, QUICK_REACTIONS, type EmojiRef, type MessageEntry } from "../message";
import { usePeerProfile } from "../profiles";
import { plainText } from "../text";
import { useAttachmentSlots } from "./attachment-slots";
import { autoDeleteTimer } from "./auto-delete-timer";
import { ChatHeader } from "./ChatHeader";
import { ChatNotes } from "./ChatNotes";
import { Composer } from "./Composer";
import { copyText } from "./copy-text";
import { escapeAction } from "./escape-order";
import { foldAgain, messagesById, type FoldMemory } from "./incremental-fold";
import { actionFailureText, isNotInChatYet, sendFailureText } from "./failure-texts";
import { ChatInfoPanel } from "./ChatInfoPanel";
import { JoinQueue } from "./join-queue";
import { emojiRefsFor, lastEditable, reactionPick, reactionToggle, replyOf } from "./message-facts";
import type { MessageContext } from "./MessageItem";
import { useLive } from "./opening";
import { useChatOperations, type OfferedEmoji } from "./operations";
import type { SafetyCheck } from "./safety-number";
import { RequestPanel } from "./RequestPanel";
import { Thread, type ThreadHandle } from "./Thread";
import { firstUnreadId, threadRowsAgain, type RowsMemory } from "./thread-rows";
import { useChatMessages, withEntry, withoutMessage } from "./useChatMessages";
import { useMembership } from "./useMembership";
import { TYPING_MS, useClock } from "./useClock";
import { TypingDots } from "./TypingDots";
import "./chat-view.css";

export interface ChatViewProps {
  chat: Chat;
  /** The id that stands for the user in this chat (the chat's `me`). */
  myId: string;
  /** Time in ms of the peer's last typing event in this chat; 0 for none. */
  typingAt: number;
  /** The peer's read and delivered marks of this chat in ms; 0 for none. */
  peerRead: number;
  peerDelivered: number;
  /** The user's own read mark of this chat, else the time before which all counts as read. */
  readAt: number;
  /** The pending contact request with the peer, if any. */
  request: MessageRequest | null;
  onBack: () => void;
  /** Chat state changed: the shell re-reads the chat and the chat list. */
  onChanged: () => void;
  onForward: (entry: MessageEntry, authorName: string) => void;
}

export const DRAFT_SAVE_MS = 600;
export const PRESENCE_MS = 60_000;

/** The view lives while a chat is shown; each opened chat gets a fresh state, the join queue stays. */
export function ChatView(props: ChatViewProps) {
  const queue = useRef(new JoinQueue()).current;
  return <OpenChat key={`${props.chat.id} ${props.myId}`} {...props} queue={queue} />;
}

interface MenuState {
  entry: MessageEntry;
  x: number;
  y: number;
  part: string;
}

const NO_EMOJI: OfferedEmoji = { groups: [], refs: new Map() };
const visibleAt = (entries: readonly MessageEntry[], now: number) => entries.filter((entry) => entry.exp === undefined || entry.exp > now);
const emojiOf = (text: string, refs: ReadonlyMap<string, EmojiRef>) => {
  const emoji = emojiRefsFor(text, refs);
  return emoji.length > 0 ? { emoji } : {};
};
const anyDialogOpen = () => document.querySelector("[role=dialog], [role=menu]") !== null;

function OpenChat({ chat, myId, typingAt, peerRead, peerDelivered, readAt, request, onBack, onChanged, onForward, queue }: ChatViewProps & { queue: JoinQueue }) {
  const ops = useChatOperations();
  const slots = useAttachmentSlots();
  const live = useLive();
  const chatRef = useRef(chat);
  chatRef.current = chat;
  const changed = useRef(onChanged);
  changed.current = onChanged;
  const peer = chat.peer;
  const peerBadges = badgesOf(peer?.badges);
  const anonymousPeer = peerBadges.anonymous !== undefined;
  const incoming = request?.direction === "incoming";
  const persona = chat.as !== null;
  const profile = usePeerProfile(peer?.id);
  const name = chatDisplayName(chat, profile.name);
  const card = useBusinessCard(peer && !anonymousPeer && !persona ? peer.id : undefined);

  const { entries, setEntries, settled, loadError } = useChatMessages(chat.id, ops, live, () =>
    queue.of(chat.id).map(({ messageId, at, text: queued, reply: quoted }) => ({
      messageId,
      chatId: chat.id,
      from: myId,
      at,
      text: queued,
      pending: true as const,
      ...(quoted && { reply: quoted }),
    })),
  );
  const [text, setText] = useState("");
  const textRef = useRef(text);
  textRef.current = text;
  const [error, setError] = useState("");
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [reply, setReply] = useState<{ entry: MessageEntry; part: string } | null>(null);
  const quotedReply = reply ? replyOf(reply.entry, reply.part || null, translate("File")) : undefined;
  const [editing, setEditing] = useState<MessageEntry | null>(null);
  const [search, setSearch] = useState<{ query: string; full: MessageEntry[] | null } | null>(null);
  const [infoOpen, setInfoOpen] = useState(false);
  const [safety, setSafety] = useState<SafetyCheck | null>(null);
  const [presenceStatus, setPresenceStatus] = useState("hidden");
  const [revoking, setRevoking] = useState<MessageEntry | null>(null);
  const [reactingTo, setReactingTo] = useState<MessageEntry | null>(null);
  const [packOf, setPackOf] = useState<{ ref: EmojiRef; from: string } | null>(null);
  const [replies, setReplies] = useState<QuickReply[]>([]);
  const [emoji, setEmoji] = useState<OfferedEmoji>(NO_EMOJI);
  const [sending, setSending] = useState(0);
  const [uploading, setUploading] = useState<number | null>(null);
  const [dropping, setDropping] = useState(false);
  const readMark = useState(readAt)[0];
  const draftTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const input = useRef<HTMLTextAreaElement>(null);
  const thread = useRef<ThreadHandle>(null);
  const link = useOpenLink();
  const now = useClock(typingAt);
  // Every message draws again when the language changes.
  const language = currentLanguage();
  const typing = now - typingAt < TYPING_MS && !incoming;

  const { joining, setJoining } = useMembership(chatRef, ops, queue, live, {
    onSent: () => {
      changed.current();
      ops.shareProfile(chatRef.current).catch(() => undefined);
    },
    onDropped: (messageId, line) => {
      setEntries((shown) => withoutMessage(shown, messageId));
      setError(line);
    },
  });

  // Opening: the draft, quick replies and the offered emoji.
  useEffect(() => {
    ops.readDraft(chat.id).then(
      (draft) => live() && draft !== "" && setText((shown) => (shown === "" ? draft : shown)),
      () => undefined,
    );
    if (!persona) ops.quickReplies().then((list) => live() && setReplies(list), () => undefined);
    ops.offeredEmoji(chatRef.current).then((offered) => live() && setEmoji(offered), () => undefined);
    return () => clearTimeout(draftTimer.current);
  }, [chat.id, ops, live, persona]);

  const peerId = peer?.id;
  useEffect(() => {
    if (!peerId) return;
    const ask = () => ops.presence(peerId).then((status) => live() && setPresenceStatus(status), () => undefined);
    void ask();
    const timer = setInterval(ask, PRESENCE_MS);
    return () => clearInterval(timer);
  }, [peerId, ops, live]);

  // The safety number, after the thread's first render.
  const safetyFor = peer && !persona && !anonymousPeer ? peer.id : null;
  useEffect(() => {
    if (!settled || safetyFor === null) return;
    const timer = setTimeout(() => {
      ops.safety(myId, safetyFor).then((result) => live() && result && setSafety(result), () => undefined);
    }, 0);
    return () => clearTimeout(timer);
  }, [settled, safetyFor, myId, ops, live]);

  // Page-leave confirmation while a send runs.
  useEffect(() => {
    if (sending === 0) return;
    const onLeave = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", onLeave);
    return () => window.removeEventListener("beforeunload", onLeave);
  }, [sending]);

  const current = useMemo(() => visibleAt(entries, now), [entries, now]);

  // Read marking up to the newest message from someone else.
  const newestOther = useMemo(() => {
    for (let index = current.length - 1; index >= 0; index -= 1) {
      const entry = current[index]!;
      if (entry.from !== myId && !entry.op) return entry.at;
    }
    return 0;
  }, [current, myId]);
  useEffect(() => {
    if (newestOther === 0 || document.hidden) return;
    ops.markRead(chatRef.current, newestOther, !incoming).then(
      () => live() && changed.current(),
      () => undefined,
    );
  }, [newestOther, ops, live, incoming]);

  const query = search?.query.trim().toLowerCase() ?? "";
  const foldMemory = useRef<FoldMemory | null>(null);
  const { folded, byId } = useMemo(() => {
    if (query === "" || !search?.full) {
      foldMemory.current = foldAgain(foldMemory.current, current);
      return foldMemory.current;
    }
    const ids = new Set(search.full.map((entry) => entry.messageId));
    const all = foldEntries(visibleAt([...search.full, ...current.filter((entry) => !ids.has(entry.messageId))], now));
    return { folded: all, byId: messagesById(all.messages) };
  }, [current, query, search?.full, now]);
  const messages = useMemo(
    () =>
      query === ""
        ? folded.messages
        : folded.messages.filter((entry) => entry.text.toLowerCase().includes(query) || entry.files?.some((file) => file.name.toLowerCase().includes(query))),
    [folded, query],
  );
  // Messages read their quotes through this, so an arrival draws again only what changed.
  const byIdRef = useRef(byId);
  byIdRef.current = byId;
  const unreadId = useMemo(() => firstUnreadId(messages, myId, readMark), [messages, myId, readMark]);
  const rowsMemory = useRef<RowsMemory | null>(null);
  const rows = useMemo(() => (rowsMemory.current = threadRowsAgain(rowsMemory.current, messages, unreadId)).rows, [messages, unreadId]);
  const pinnedId = [...folded.pinned].reverse().find((id) => byId.has(id));
  const pinned = pinnedId === undefined ? undefined : byId.get(pinnedId);

  const requestUser = request?.userId ?? "";
  const peerFacts = useCallback(() => ops.peerFacts(chatRef.current, requestUser), [ops, requestUser]);

  const senderName = useCallback((userId: string) => (userId === myId ? translate("You") : name), [myId, name, language]);

  const react = useCallback(
    (entry: MessageEntry, emojiText: string, ref?: EmojiRef) => {
      const { change, loud } = reactionToggle(entry, myId, emojiText, ref);
      ops.sendChange(chatRef.current, change, loud).catch(() => live() && setError(actionFailureText()));
    },
    [myId, ops, live],
  );

  const context: MessageContext = useMemo(
    () => ({
      myId,
      peerRead,
      peerDelivered,
      raw: incoming,
      peerIsStaff: peerBadges.staff === true,
      senderName,
      quoted: (id) => byIdRef.current.get(id),
      onQuote: (id) => thread.current?.showMessage(id),
      onLink: link.ask,
      onEmoji: (ref, from) => setPackOf({ ref, from }),
      onReact: react,
      onMenu: (entry, x, y, part) => setMenu({ entry, x, y, part }),
    }),
    [myId, peerRead, peerDelivered, incoming, peerBadges.staff, senderName, link.ask, react, language],
  );

  const endReplyAndEdit = useCallback(() => {
    setReply(null);
    if (editing) setText("");
    setEditing(null);
  }, [editing]);

  const startEdit = (entry: MessageEntry) => {
    setReply(null);
    setEditing(entry);
    setText(entry.text);
    input.current?.focus();
  };

  const onText = (next: string) => {
    setText(next);
    if (next.trim() !== "" && !persona) ops.typing(chat.id, myId).catch(() => undefined);
    if (editing) return;
    clearTimeout(draftTimer.current);
    draftTimer.current = setTimeout(() => void ops.writeDraft(chat.id, next).catch(() => undefined), DRAFT_SAVE_MS);
  };

  const send = async (raw: string, silent: boolean) => {
    const typed = raw.trim();
    const target = chatRef.current;
    if (editing) {
      if (typed === "") return;
      const edited = editing;
      setEditing(null);
      setText("");
      try {
        await ops.sendChange(target, { kind: "edit", target: edited.messageId, text: typed, ...emojiOf(typed, emoji.refs) }, false);
      } catch (failure) {
        if (!live()) return;
        setText((shown) => (shown === "" ? raw : `${raw}\n${shown}`));
        setError(sendFailureText(failure));
      }
      return;
    }
    if (uploading !== null) return;
    let files: OutgoingFile[] = [];
    try {
      files = slots.trayFiles ? await slots.trayFiles() : [];
    } catch {
      return; // the tray says why its files cannot be sent
    }
    if (typed === "" && files.length === 0) return;
    const quoted = quotedReply;
    const messageId = crypto.randomUUID();
    setError("");
    const pendingAt = Date.now();
    if (files.length === 0) {
      const pending: MessageEntry = { messageId, chatId: target.id, from: myId, at: pendingAt, text: typed, pending: true, ...(quoted && { reply: quoted }) };
      setEntries((shown) => [...shown, pending]);
      setText("");
      setReply(null);
    } else {
      setUploading(0);
    }
    setSending((count) => count + 1);
    try {
      const sent = await ops.sendText(target, typed, files, files.length > 0 ? (done, total) => live() && setUploading(total > 0 ? done / total : 0) : undefined, {
        messageId,
        silent,
        ...(quoted && { reply: quoted }),
        ...emojiOf(typed, emoji.refs),
      });
      if (!live()) return;
      setEntries((shown) => withEntry(shown, sent));
      slots.resetTray?.();
      setReply(null);
      if (files.length > 0) setText("");
      if (textRef.current === "" || files.length > 0) {
        clearTimeout(draftTimer.current);
        ops.writeDraft(target.id, "").catch(() => undefined);
      }
      changed.current();
      ops.shareProfile(target).catch(() => undefined);
    } catch (failure) {
      if (!live()) return;
      if (isNotInChatYet(failure) && files.length === 0) {
        queue.add({ chatId: target.id, messageId, at: pendingAt, text: typed, silent, ...(quoted && { reply: quoted }) });
        setJoining(true);
        return;
      }
      setEntries((shown) => withoutMessage(shown, messageId));
      setText((shown) => (shown === "" ? raw : `${raw}\n${shown}`));
      setError(sendFailureText(failure));
    } finally {
      setSending((count) => count - 1);
      if (files.length > 0 && live()) setUploading(null);
    }
  };

  const editLast = () => {
    if (editing) return false;
    const entry = lastEditable(folded.messages, myId);
    if (!entry) return false;
    startEdit(entry);
    return true;
  };

  // Escape: the reply or edit, then search, then the info panel, else the chat.
  const escapeState = useRef({ replying: false, editing: false, searchOpen: false, infoOpen: false });
  escapeState.current = { replying: reply !== null, editing: editing !== null, searchOpen: search !== null, infoOpen };
  const leave = useRef(onBack);
  leave.current = onBack;
  const endRef = useRef(endReplyAndEdit);
  endRef.current = endReplyAndEdit;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || anyDialogOpen()) return;
      const action = escapeAction(escapeState.current);
      if (action === "end-reply") endRef.current();
      else if (action === "close-search") setSearch(null);
      else if (action === "close-info") setInfoOpen(false);
      else leave.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  // A paste anywhere in the page that nothing else handled.
  useEffect(() => {
    if (incoming || !slots.addFiles || !slots.pastedFiles) return;
    const { addFiles, pastedFiles } = slots;
    const onPaste = (event: globalThis.ClipboardEvent) => {
      if (event.defaultPrevented || anyDialogOpen()) return;
      const files = pastedFiles(event as unknown as ClipboardEvent);
      if (files.length === 0) return;
      event.preventDefault();
      addFiles(files);
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, [incoming, slots]);

  const onComposerPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const files = slots.pastedFiles?.(event) ?? [];
    if (files.length === 0 || !slots.addFiles) return;
    event.preventDefault();
    slots.addFiles(files);
  };

  const hasFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes("Files");
  const columnDrag = {
    onDragOver: (event: DragEvent) => {
      event.preventDefault();
      if (!incoming && slots.addFiles && hasFiles(event)) setDropping(true);
    },
    onDragLeave: (event: DragEvent) => {
      if (event.currentTarget === event.target) setDropping(false);
    },
    onDrop: (event: DragEvent) => {
      event.preventDefault();
      setDropping(false);
      const files = Array.from(event.dataTransfer?.files ?? []);
      if (!incoming && slots.addFiles && files.length > 0) slots.addFiles(files);
    },
  };

  const toggleSearch = () => {
    if (search) return setSearch(null);
    setSearch({ query: "", full: null });
    ops.wholeArchive(chat.id).then(
      (full) => live() && setSearch((open) => open && { ...open, full }),
      () => undefined,
    );
  };

  const menuItems = (state: MenuState): ContextMenuItem[] => {
    const { entry, part } = state;
    const own = entry.from === myId;
    const isPinned = folded.pinned.includes(entry.messageId);
    const failed = () => live() && setError(actionFailureText());
    return [
      {
        label: part ? translate("Reply with quote") : translate("Reply"),
        icon: "back",
        onSelect: () => {
          setEditing(null);
          if (editing) setText("");
          setReply({ entry, part });
          input.current?.focus();
        },
      },
      { label: translate("Edit"), icon: "pencil", hidden: !own || entry.text === "", onSelect: () => startEdit(entry) },
      {
        label: isPinned ? translate("Unpin") : translate("Pin"),
        icon: isPinned ? "unpin" : "pin",
        onSelect: () => void ops.sendChange(chatRef.current, { kind: "pin", target: entry.messageId, on: !isPinned }, false).catch(failed),
      },
      {
        label: translate("Forward"),
        icon: "external",
        onSelect: () => {
          if (!own) return onForward(entry, name);
          ops.ownName(chatRef.current).then(
            (ownName) => onForward(entry, ownName),
            () => onForward(entry, ""),
          );
        },
      },
      { label: translate("Copy text"), icon: "copy", hidden: entry.text === "", onSelect: () => void copyText(plainText(entry.text)) },
      { label: translate("Delete for me"), icon: "trash", onSelect: () => void ops.deleteForMe(chat.id, [entry.messageId]).catch(failed) },
      { label: translate("Delete for everyone"), icon: "trash", danger: true, hidden: entry.deleteToken === undefined, onSelect: () => setRevoking(entry) },
    ];
  };

  const menuHeader = (entry: MessageEntry) => (
    <div className="tw-chat-menu-reactions">
      {QUICK_REACTIONS.map((quick) => (
        <button
          key={quick}
          type="button"
          className="tw-chat-menu-reaction"
          aria-label={translate("React {emoji}", { emoji: quick })}
          onClick={() => {
            setMenu(null);
            react(entry, quick);
          }}
        >
          {quick}
        </button>
      ))}
      {emoji.groups.length > 0 && (
        <button
          type="button"
          className="tw-chat-menu-reaction"
          aria-label={translate("React with a custom emoji")}
          onClick={() => {
            setMenu(null);
            setReactingTo(entry);
          }}
        >
          ＋
        </button>
      )}
    </div>
  );

  const quickOffered = !incoming && !persona ? matchQuickReplies(replies, text) : [];
  const replyName = reply ? senderName(reply.entry.from) : "";
  const barTarget = editing ?? reply?.entry;
  const barText = reply?.part ? `“${reply.part}”` : barTarget ? plainText(barTarget.text) || translate("File") : "";
  const presence = presenceLabel(presenceStatus);
  const newestIsOwn = messages.length > 0 && messages[messages.length - 1]!.from === myId;
  const subtitle = typing
    ? translate("typing…")
    : anonymousPeer
      ? translate("Anonymous profile: name and username hidden")
      : presence || translate("End-to-end encrypted");

  return (
    <div className="tw-chat-view-frame">
      <section className="tw-chat-view" aria-label={name} {...columnDrag}>
        <ChatHeader
          name={name}
          subtitle={subtitle}
          verified={safety !== null}
          badges={peer?.badges}
          timer={autoDeleteTimer(chat.autoDeleteSeconds)}
          colorIndex={profileColourIndex(peer?.badges)}
          photo={anonymousPeer ? undefined : profile.photoUrl}
          saved={chat.kind === "self"}
          online={typing || presenceStatus === "online"}
          muted={isMuted(chat)}
          onInfo={() => setInfoOpen(!infoOpen)}
          onSearch={toggleSearch}
          onBack={onBack}
        />
        {search && (
          <div className="tw-chat-search">
            <SearchField
              label={translate("Search in this chat")}
              placeholder={translate("Search in this chat")}
              value={search.query}
              autoFocus
              onChange={(event) => {
                const value = event.target.value;
                setSearch((open) => open && { ...open, query: value });
              }}
            />
          </div>
        )}
        {pinned && (
          <button type="button" className="tw-chat-pinned" onClick={() => thread.current?.showMessage(pinned.messageId)}>
            <span className="tw-chat-pinned-label">{translate("Pinned message")}</span>
            <span className="tw-chat-pinned-text" dir="auto">
              {plainText(pinned.text) || translate("File")}
            </span>
          </button>
        )}
        <ChatNotes chat={chat} name={name} alias={personaName(chat.as)} card={card} incomingRequest={incoming} />
        {joining && <Notice tone="secure" icon="refresh">{translate("Connecting this device to the chat… Your messages will send by themselves.")}</Notice>}
        {messages.length === 0 && settled && card && query === "" && <AboutBusiness name={name} card={card} />}
        <Thread
          key={query === "" ? "thread" : "search"}
          rows={rows}
          context={context}
          now={now}
          blurred={incoming}
          newestIsOwn={newestIsOwn}
          handle={thread}
          footer={typing ? <TypingDots name={name} /> : null}
        />
        {(error || loadError) && (
          <p className="tw-chat-error" role="alert">
            {error || loadError}
          </p>
        )}
        {incoming && request ? (
          <RequestPanel
            name={name}
            username={peer?.username ?? ""}
            staff={peerBadges.staff === true}
            anonymous={anonymousPeer}
            facts={peerFacts}
            onAccept={() => {
              const target = chatRef.current;
              ops.accept(request.id).then(
                async () => {
                  if (target.archived || isMuted(target)) {
                    await ops.setChatPrefs(target.id, { pinned: target.pinned, archived: false, mutedUntil: null }).catch(() => undefined);
                  }
                  changed.current();
                  ops.shareProfile(target).catch(() => undefined);
                },
                () => live() && setError(actionFailureText()),
              );
            }}
            onDecline={() => {
              ops.decline(request.id, chat.id).then(
                () => onBack(),
                () => live() && setError(actionFailureText()),
              );
            }}
            onBlockOrReport={() => setInfoOpen(true)}
          />
        ) : (
          <footer className="tw-chat-compose">
            {request?.direction === "outgoing" && <p className="tw-chat-request-sent">{translate("Message request sent.")}</p>}
            {barTarget && (
              <div className="tw-chat-reply-bar">
                <span className="tw-chat-reply-bar-text">
                  <strong>{editing ? translate("Editing") : translate("Replying to {name}", { name: replyName })}</strong>
                  <span dir="auto">{barText}</span>
                </span>
                <Button variant="ghost" size="sm" onClick={endReplyAndEdit}>
                  {translate("Cancel")}
                </Button>
              </div>
            )}
            {!editing && slots.tray}
            {uploading !== null && <progress className="tw-chat-upload" value={uploading} max={1} aria-label={translate("Sending files")} />}
            <QuickReplyList
              replies={quickOffered}
              onPick={(picked) => {
                onText(picked.text);
                input.current?.focus();
              }}
            />
            <Composer
              value={text}
              onChange={onText}
              onSend={(raw) => void send(raw, false)}
              onSendSilent={editing ? undefined : (raw) => void send(raw, true)}
              onAttach={editing ? undefined : slots.attach}
              allowEmpty={slots.tray !== undefined && !editing}
              onPaste={onComposerPaste}
              onEditLast={editLast}
              inputRef={input}
              emojiGroups={emoji.groups}
              gif={editing || !slots.gif ? undefined : (close) => slots.gif!(close, { quoted: quotedReply, sent: () => setReply(null) })}
            />
          </footer>
        )}
        {dropping && (
          <div className="tw-chat-drop" aria-hidden="true">
            <strong>{translate("Drop to send")}</strong>
            <span>{translate("Photos are sent without their hidden details (location, camera).")}</span>
          </div>
        )}
      </section>
      {infoOpen && (
        <ChatInfoPanel
          chat={chat}
          myId={myId}
          name={name}
          bio={profile.bio}
          photo={anonymousPeer ? undefined : profile.photoUrl}
          onChanged={() => changed.current()}
          onSafety={(result) => setSafety(result)}
          onLeave={onBack}
          onClose={() => setInfoOpen(false)}
        />
      )}
      {menu && !incoming && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          label={translate("Message actions")}
          header={menuHeader(menu.entry)}
          items={menuItems(menu)}
          onClose={() => setMenu(null)}
        />
      )}
      {reactingTo && (
        <EmojiPopover
          builtins={false}
          custom={emoji.groups}
          onClose={() => setReactingTo(null)}
          onPick={(value) => {
            const target = reactingTo;
            setReactingTo(null);
            const pick = reactionPick(value, emoji.refs);
            if (pick) react(target, pick.emoji, pick.ref);
          }}
        />
      )}
      <ConfirmDialog
        open={revoking !== null}
        title={translate("Delete for everyone?")}
        confirmLabel={translate("Delete")}
        tone="danger"
        onCancel={() => setRevoking(null)}
        onConfirm={() => {
          const entry = revoking;
          setRevoking(null);
          if (entry) ops.revoke(entry).catch(() => live() && setError(actionFailureText()));
        }}
      >
        {translate("It disappears for both of you.")}
      </ConfirmDialog>
      {packOf && <EmojiPackDialog ref={packOf.ref} from={packOf.from} mine={packOf.from === myId} onClose={() => setPackOf(null)} />}
      {link.dialog}
    </div>
  );
}
