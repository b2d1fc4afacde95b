// One live link to the service per page: reopened with back-off while started, it tells the
// messaging engine when to sync and carries sealed typing indicators of the chats' members.
import { base64url } from "../codec/base64";
import { ephemeralFrameText, readServerFrame } from "./frames";
import type { RealtimeSocket } from "./socket";
import { TypingKeys, type TypingSecret } from "./typing-keys";
import { openEphemeral, sealTyping, typingUser } from "./typing-seal";

export const RECONNECT_MAX_MS = 30_000;
const RECONNECT_BASE_MS = 1_000;
export const TYPING_SEND_INTERVAL_MS = 3_000;

export interface RealtimeHandlers {
  onInbox(): void;
  onTyping(chatId: string, userId: string): void;
  onOfficial?(): void;
}

export interface RealtimeDependencies {
  /** Confirms the session and opens the socket; rejects when either fails. */
  openSocket(): Promise<RealtimeSocket>;
  typingSecret: TypingSecret;
  /** The user's privacy setting for typing indicators, both ways. */
  typingEnabled(): boolean;
  now(): number;
}

class Connection {
  open = true;

  constructor(readonly socket: RealtimeSocket) {}

  send(text: string): void {
    if (this.open) this.socket.send(text).catch(() => undefined);
  }

  close(): void {
    this.open = false;
    this.socket.disconnect().catch(() => undefined);
  }
}

/** The wait before reconnect attempt `n` + 1: 1, 2, 4, 8, 16, then 30 s. */
export const reconnectWait = (attempts: number): number => Math.min(RECONNECT_MAX_MS, RECONNECT_BASE_MS * 2 ** attempts);

export class RealtimeClient {
  private handlers: RealtimeHandlers | null = null;
  private current: Connection | null = null;
  private stopped = true;
  private attempts = 0;
  /** Moves on every stop: an attempt of an older run neither stays open nor reconnects. */
  private run = 0;
  private reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  private lastTypingAt = Number.NEGATIVE_INFINITY;
  private readonly typingKeys: TypingKeys;

  constructor(private readonly dependencies: RealtimeDependencies) {
    this.typingKeys = new TypingKeys(dependencies.typingSecret);
  }

  /** Connects with these handlers; a client already running is stopped first, so one socket stands. */
  start(handlers: RealtimeHandlers): void {
    if (!this.stopped) this.stop();
    this.handlers = handlers;
    this.stopped = false;
    this.attempts = 0;
    void this.connect();
  }

  /** Closes the connection; nothing reconnects until the next start. */
  stop(): void {
    this.stopped = true;
    this.run += 1;
    clearTimeout(this.reconnectTimer);
    this.reconnectTimer = undefined;
    const connection = this.current;
    this.current = null;
    connection?.close();
  }

  /** Stops and starts again with the same handlers, when started before. */
  restart(): void {
    const handlers = this.handlers;
    if (!handlers) return;
    this.stop();
    this.start(handlers);
  }

  /** Empties the typing key cache, or drops one chat's key. */
  forgetTypingKeys(chatId?: string): void {
    this.typingKeys.forget(chatId);
  }

  /** Sends one typing frame, at most one per 3 s for the page; rejects when the chat's key cannot be had. */
  async sendTyping(chatId: string, userId: string): Promise<void> {
    const connection = this.current;
    if (!this.dependencies.typingEnabled() || !connection?.open) return;
    const now = this.dependencies.now();
    if (now - this.lastTypingAt < TYPING_SEND_INTERVAL_MS) return;
    this.lastTypingAt = now;
    const payload = await sealTyping(await this.typingKeys.key(chatId), chatId, userId);
    connection.send(ephemeralFrameText(chatId, payload));
  }

  /** Acts on one text frame; anything unreadable is dropped without a word. */
  async handleFrame(text: string): Promise<void> {
    const frame = readServerFrame(text);
    const handlers = this.handlers;
    if (!frame || !handlers) return;
    if (frame.type === "inbox") return handlers.onInbox();
    if (frame.type === "official") return handlers.onOfficial?.();
    let payload: Uint8Array;
    try {
      payload = base64url.decode(frame.payload);
    } catch {
      return;
    }
    // The cached key first; a failure may mean a new epoch, so once more with a key derived now.
    for (const fresh of [false, true]) {
      let content: unknown;
      try {
        content = await openEphemeral(await this.typingKeys.key(frame.chatId, fresh), frame.chatId, payload);
      } catch {
        continue;
      }
      const userId = typingUser(content);
      if (userId !== null && this.dependencies.typingEnabled()) handlers.onTyping(frame.chatId, userId);
      return;
    }
  }

  private async connect(): Promise<void> {
    const run = this.run;
    let socket: RealtimeSocket;
    try {
      socket = await this.dependencies.openSocket();
    } catch {
      if (run === this.run) this.scheduleReconnect();
      return;
    }
    const connection = new Connection(socket);
    const handlers = this.handlers;
    if (run !== this.run || !handlers) {
      connection.close();
      return;
    }
    this.current = connection;
    this.attempts = 0;
    handlers.onInbox();
    handlers.onOfficial?.();
    socket.addListener((message) => {
      if (message.type === "Text") {
        if (connection.open) void this.handleFrame(message.data);
      } else if (message.type === "Close") {
        connection.open = false;
        if (this.current !== connection) return;
        this.current = null;
        this.scheduleReconnect();
      }
    });
  }

  private scheduleReconnect(): void {
    if (this.stopped) return;
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = undefined;
      this.attempts += 1;
      void this.connect();
    }, reconnectWait(this.attempts));
  }
}
