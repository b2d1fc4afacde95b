// The two-pane window of the messenger: the side pane with search, folders and list, the main pane with the
// chat, the settings or the official channel, and the dialogs and notices around them.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { AccountSession } from "../account-security/sessions";
import type { Chat } from "../engine";
import { OldChatsPrompt } from "../history-key/OldChatsPrompt";
import { translate } from "../i18n";
import { Button } from "../kit";
import { UpdateBanner } from "../updates";
import { ChatListPane } from "./ChatListPane";
import { ChatMenuHost, type ChatMenuAt } from "./ChatMenu";
import { ForwardDialog } from "./ForwardDialog";
import { InAppNoticeButton } from "./InAppNoticeButton";
import { NewChatDialog } from "./NewChatDialog";
import { LoginChecks } from "./LoginChecks";
import { MainPane, type ForwardAsk } from "./MainPane";
import { openingFor } from "./open-by-username";
import { OwnIdentityButton } from "./OwnIdentityButton";
import { SearchForm } from "./SearchForm";
import { SearchPanel } from "./SearchPanel";
import { searchPlan } from "./search-plan";
import { ShellController } from "./shell-controller";
import type { ShellEngine } from "./shell-engine";
import { ShellStore } from "./shell-store";
import { StartAsDialog } from "./StartAsDialog";
import { TYPING_SHOWN_MS } from "./row-fields";
import { useBadgeTotal } from "./useBadgeTotal";
import { usePresence, useShellStart } from "./useShellStart";
import { OFFICIAL_CHAT_ID } from "./fragments";
import "./shell.css";

export interface ShellMe {
  id: string;
  username: string;
  confirmed: boolean;
  deviceId: string;
  hasPassword: boolean;
}

export interface AppShellProps {
  me: ShellMe;
  /** The account's sessions as the start read them. */
  sessions: AccountSession[];
  engine: ShellEngine;
  onSignOut: () => void;
}

/** Re-renders while a typing signal is fresh, so "typing…" ends 5 s after the last one. */
function useTypingClock(typing: Readonly<Record<string, number>>): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    const latest = Math.max(0, ...Object.values(typing));
    const left = latest + TYPING_SHOWN_MS - Date.now();
    setNow(Date.now());
    if (left <= 0) return;
    const timer = setTimeout(() => setNow(Date.now()), left + 1);
    return () => clearTimeout(timer);
  }, [typing]);
  return now;
}

export function AppShell({ me, sessions, engine, onSignOut }: AppShellProps) {
  const controller = useMemo(() => new ShellController(engine, new ShellStore(me.username)), [engine, me.username]);
  const { store } = controller;
  const data = useSyncExternalStore(store.subscribe, store.get);
  const [startAs, setStartAs] = useState<string | null>(null);
  const [forward, setForward] = useState<ForwardAsk | null>(null);
  const [newChat, setNewChat] = useState(false);
  const [menu, setMenu] = useState<ChatMenuAt | null>(null);
  const onChatMenu = useCallback((chat: Chat, x: number, y: number) => setMenu({ chat, x, y }), []);
  const [keyMissing, setKeyMissing] = useState(false);

  const submitUsername = useCallback(
    (text: string) => {
      const opening = openingFor(text, store.get().chats);
      if (!opening) return;
      if (opening.kind === "existing") {
        store.update({ query: "" });
        controller.select(opening.chatId);
      } else setStartAs(opening.username);
    },
    [controller, store],
  );
  const submitRef = useRef(submitUsername);
  submitRef.current = submitUsername;
  const onFragmentName = useCallback((name: string) => submitRef.current(name), []);

  useShellStart(controller, { userId: me.id, deviceId: me.deviceId, confirmed: me.confirmed, onUsername: onFragmentName });
  const peerIds = [...new Set(data.chats.flatMap((chat) => (chat.kind === "direct" && chat.peer ? [chat.peer.id] : [])))].sort().join(",");
  usePresence(controller, peerIds, me.confirmed);
  useBadgeTotal(controller, data);
  const now = useTypingClock(data.typing);

  useEffect(() => {
    let live = true;
    engine.hasHistoryKey().then(
      (has) => live && setKeyMissing(!has),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [engine]);

  const plan = searchPlan(data.query);
  const selectedChat = data.selection ? store.chat(data.selection) : undefined;
  const open = data.view !== "chat" || selectedChat !== undefined || data.selection === OFFICIAL_CHAT_ID;

  return (
    <div className="tw-shell" data-view={data.view} data-open={open ? "true" : "false"}>
      <aside className="tw-shell-side" aria-label={translate("Chats")}>
        <header className="tw-shell-side-head">
          <OwnIdentityButton engine={engine} userId={me.id} username={data.username} confirmed={me.confirmed} />
          <h1 className="tw-shell-title">{translate("Chats")}</h1>
          <Button variant="ghost" icon="settings" aria-label={translate("Settings")} title={translate("Settings")} onClick={() => store.update({ view: "settings" })} />
        </header>
        <LoginChecks engine={engine} userId={me.id} confirmed={me.confirmed} sessions={sessions} />
        <UpdateBanner />
        {keyMissing && <OldChatsPrompt userId={me.id} hasPassword={me.hasPassword} />}
        {me.confirmed ? (
          <>
            <SearchForm
              query={data.query}
              onQuery={(query) => store.update({ query, errorLine: null })}
              onSubmit={submitUsername}
              onShortcut={(narrow) => store.update({ view: "chat", ...(narrow && { selection: null }) })}
            />
            {data.errorLine && (
              <p className="tw-shell-error" role="alert">
                {data.errorLine}
              </p>
            )}
            {plan ? (
              <SearchPanel
                query={data.query}
                chats={data.chats}
                onOpenChat={(chatId) => openFromSearch(controller, chatId)}
                onSubmitUsername={submitUsername}
                onChatMenu={(chatId, x, y) => {
                  const chat = store.chat(chatId);
                  if (chat) onChatMenu(chat, x, y);
                }}
              />
            ) : (
              <ChatListPane data={data} controller={controller} now={now} onChatMenu={onChatMenu} />
            )}
            {!plan && data.folder === "main" && (
              <Button
                className="tw-new-chat"
                variant="primary"
                icon="pencil"
                aria-label={translate("New chat")}
                title={translate("New chat")}
                onClick={() => setNewChat(true)}
              />
            )}
          </>
        ) : (
          <p className="tw-shell-unconfirmed" role="status">
            {translate("Confirm this login from one of your other devices.")}
          </p>
        )}
      </aside>
      <MainPane
        me={me}
        data={data}
        controller={controller}
        selectedChat={selectedChat}
        onForward={setForward}
        onSignOut={onSignOut}
      />
      <ChatMenuHost menu={menu} controller={controller} onClose={() => setMenu(null)} />
      {data.notice && <InAppNoticeButton notice={data.notice} onOpen={(chatId) => openNotice(controller, chatId)} />}
      {startAs !== null && (
        <StartAsDialog
          username={startAs}
          onStarted={(chat) => {
            setStartAs(null);
            controller.opened(chat);
          }}
          onCancel={() => setStartAs(null)}
        />
      )}
      {newChat && (
        <NewChatDialog
          onPick={(username) => {
            setNewChat(false);
            submitUsername(username);
          }}
          onClose={() => setNewChat(false)}
        />
      )}
      {forward && (
        <ForwardDialog
          entry={forward.entry}
          authorName={forward.authorName}
          chats={data.chats}
          onPick={(chat, senderName) => {
            setForward(null);
            void controller.forward(forward.entry, chat, senderName);
          }}
          onClose={() => setForward(null)}
        />
      )}
    </div>
  );
}

function openFromSearch(controller: ShellController, chatId: string): void {
  const chat = controller.store.chat(chatId);
  if (chat) controller.openRow(chat);
}

function openNotice(controller: ShellController, chatId: string): void {
  controller.store.update({ notice: null });
  const chat = controller.store.chat(chatId);
  if (chat) controller.openRow(chat);
  else controller.select(chatId);
}
