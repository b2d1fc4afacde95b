// The main pane: the settings, the official channel, the selected chat, or the placeholder.
import { ChatAttachments } from "../attachments";
import { ChatView } from "../chat-view/ChatView";
import type { Chat } from "../engine";
import { translate } from "../i18n";
import type { MessageEntry } from "../message";
import { SettingsView } from "../settings/SettingsView";
import type { ShellMe } from "./AppShell";
import { OFFICIAL_CHAT_ID } from "./fragments";
import { OfficialChannel } from "./OfficialChannel";
import { peerRequest } from "./row-fields";
import type { ShellController } from "./shell-controller";
import type { ShellData } from "./shell-store";

export interface ForwardAsk {
  entry: MessageEntry;
  authorName: string;
}

export interface MainPaneProps {
  me: ShellMe;
  data: ShellData;
  controller: ShellController;
  selectedChat: Chat | undefined;
  onForward: (ask: ForwardAsk) => void;
  onSignOut: () => void;
}

export function MainPane({ me, data, controller, selectedChat, onForward, onSignOut }: MainPaneProps) {
  const { store } = controller;
  const back = () => store.update({ selection: null, view: "chat" });
  let shown;
  if (data.view === "settings") {
    shown = (
      <SettingsView
        userId={me.id}
        username={data.username}
        confirmed={me.confirmed}
        onBack={() => store.update({ view: "chat" })}
        onSignOut={onSignOut}
        onDeleted={() => window.location.replace("/")}
        onUsernameChanged={(username) => store.update({ username })}
      />
    );
  } else if (data.selection === OFFICIAL_CHAT_ID) {
    shown = <OfficialChannel channel={data.official} onBack={back} onRefresh={() => void controller.refreshOfficial()} />;
  } else if (selectedChat && !data.marksArrived) {
    shown = (
      <p className="tw-shell-placeholder" role="status">
        {translate("Loading…")}
      </p>
    );
  } else if (selectedChat) {
    const marks = data.marks[selectedChat.id];
    shown = (
      <ChatAttachments key={selectedChat.id} chat={selectedChat} myId={selectedChat.me}>
        <ChatView
          chat={selectedChat}
          myId={selectedChat.me}
          typingAt={data.typing[selectedChat.id] ?? 0}
          peerRead={marks?.peerRead ?? 0}
          peerDelivered={marks?.peerDelivered ?? 0}
          readAt={marks?.read ?? data.since}
          request={peerRequest(selectedChat, data.requests) ?? null}
          onBack={back}
          onChanged={() => {
            controller.reloadMarks();
            controller.refreshChat(selectedChat.id);
            controller.reloadRequests();
          }}
          onForward={(entry, authorName) => onForward({ entry, authorName })}
        />
      </ChatAttachments>
    );
  } else {
    shown = <p className="tw-shell-placeholder">{translate("Choose a chat, or search for someone’s username to start one.")}</p>;
  }
  return <section className="tw-shell-main">{shown}</section>;
}
