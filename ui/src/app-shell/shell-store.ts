// What the app shell holds in memory while it stands, as one snapshot that every change replaces.
import type { Chat, MessageRequest } from "../engine";
import type { MessageEntry } from "../message";
import type { ReadMarks } from "../vault/contents";
import type { Folder } from "./list-order";
import { NO_OFFICIAL, type OfficialChannelState } from "./official";
import { SINCE_UNKNOWN } from "./unread";

export type ShellView = "chat" | "settings";

export interface InAppNotice {
  id: string;
  chatId: string;
  title: string;
  text: string;
}

export interface ShellData {
  chats: Chat[];
  /** The live list has arrived (the cached one no longer shows). */
  listArrived: boolean;
  recent: Record<string, MessageEntry[]>;
  marks: Record<string, ReadMarks>;
  /** The marks have been read once: a chat opens only then, so its unread line starts at its mark. */
  marksArrived: boolean;
  requests: Map<string, MessageRequest>;
  since: number;
  typing: Record<string, number>;
  presence: Record<string, string>;
  official: OfficialChannelState;
  selection: string | null;
  view: ShellView;
  folder: Folder;
  query: string;
  errorLine: string | null;
  notice: InAppNotice | null;
  username: string;
}

export function emptyShellData(username: string): ShellData {
  return {
    chats: [],
    listArrived: false,
    recent: {},
    marks: {},
    marksArrived: false,
    requests: new Map(),
    since: SINCE_UNKNOWN,
    typing: {},
    presence: {},
    official: NO_OFFICIAL,
    selection: null,
    view: "chat",
    folder: "main",
    query: "",
    errorLine: null,
    notice: null,
    username,
  };
}

export class ShellStore {
  private data: ShellData;
  private readonly listeners = new Set<() => void>();

  constructor(username: string) {
    this.data = emptyShellData(username);
  }

  readonly get = (): ShellData => this.data;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  update(change: Partial<ShellData> | ((data: ShellData) => Partial<ShellData>)): void {
    const fields = typeof change === "function" ? change(this.data) : change;
    this.data = { ...this.data, ...fields };
    for (const listener of [...this.listeners]) listener();
  }

  /** The selected chat while the view is "chat", else null. */
  openChat(): string | null {
    return this.data.view === "chat" ? this.data.selection : null;
  }

  chat(chatId: string): Chat | undefined {
    return this.data.chats.find((chat) => chat.id === chatId);
  }
}
