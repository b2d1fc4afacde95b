// The service's data, in memory only: a restart or a reset loses it.
import { createHash, randomBytes, randomUUID } from "node:crypto";
import type { components } from "../../docs/api/schema.d.ts";
import type { Clock } from "./clock.ts";
import { DeviceRegistry } from "./device-registry.ts";
import { PersonaRegistry } from "./persona-registry.ts";
import { ChatRegistry } from "./chat-registry.ts";
import { InboxQueues } from "./inbox-queues.ts";
import { MessageLog } from "./message-log.ts";
import { ArchiveStore } from "./archive-store.ts";
import { ContactBook } from "./contact-book.ts";
import { PresenceBoard } from "./presence-board.ts";

export type Account = components["schemas"]["Account"];
export type PrivacySettings = components["schemas"]["PrivacySettings"];
export type BadgeSettings = components["schemas"]["BadgeSettings"];

export const ACCESS_TOKEN_SECONDS = 15 * 60;
export const REFRESH_TOKEN_SECONDS = 30 * 24 * 60 * 60;

export interface SessionRecord {
  id: string;
  accountId: string;
  accessHash: string;
  accessExpires: number;
  refreshHash: string;
  refreshExpires: number;
}

export interface IssuedTokens {
  accessToken: string;
  refreshToken: string;
}

// Tokens are kept only as their hashes, so the store never holds a usable token.
const hashOf = (token: string) => createHash("sha256").update(token).digest("hex");
const newToken = () => randomBytes(32).toString("base64url");

export const DEFAULT_PRIVACY: PrivacySettings = {
  lastSeen: "connections",
  photo: "connections",
  bio: "connections",
  forwards: "connections",
  searchable: true,
  whoCanMessage: "everyone",
  readReceipts: true,
  typingIndicators: true,
  archiveStrangers: false,
  anonymousMessages: true,
  linkPreviews: true,
  defaultAutoDeleteSeconds: 0,
  notificationPreview: "sender",
};

export const ACCOUNT_LIMITS: Record<string, number> = { max_file_bytes: 268_435_456, bio_chars: 300 };

export class Store {
  readonly accounts = new Map<string, Account>();
  readonly privacy = new Map<string, PrivacySettings>();
  readonly badges = new Map<string, BadgeSettings>();
  private sessions = new Map<string, SessionRecord>();
  /** Each session's devices; they end with their session. */
  readonly devices = new DeviceRegistry();
  readonly personas = new PersonaRegistry();
  readonly chats = new ChatRegistry();
  readonly inbox = new InboxQueues();
  readonly messages = new MessageLog();
  readonly archive = new ArchiveStore();
  readonly contacts = new ContactBook();
  readonly presence = new PresenceBoard();

  constructor(private readonly clock: Clock) {}

  clear(): void {
    this.accounts.clear();
    this.privacy.clear();
    this.badges.clear();
    this.sessions.clear();
    this.devices.clear();
    this.personas.clear();
    this.chats.clear();
    this.inbox.clear();
    this.messages.clear();
    this.archive.clear();
    this.contacts.clear();
    this.presence.clear();
  }

  createAccount(username: string): Account {
    const account: Account = { id: randomUUID(), username };
    this.accounts.set(account.id, account);
    this.privacy.set(account.id, { ...DEFAULT_PRIVACY });
    this.badges.set(account.id, {});
    return account;
  }

  /** Opens a new session of the account. */
  openSession(accountId: string): IssuedTokens {
    const session: SessionRecord = {
      id: randomUUID(),
      accountId,
      accessHash: "",
      accessExpires: 0,
      refreshHash: "",
      refreshExpires: 0,
    };
    this.sessions.set(session.id, session);
    return this.rotate(session);
  }

  /** The live session whose access token this is. */
  sessionOfAccessToken(token: string): SessionRecord | undefined {
    const hash = hashOf(token);
    const now = this.clock.now();
    for (const session of this.sessions.values()) {
      if (session.accessHash === hash && session.accessExpires > now) return session;
    }
    return undefined;
  }

  /** Exchanges a live refresh token for new tokens; the old refresh token stops working. */
  refresh(refreshToken: string): IssuedTokens | undefined {
    const hash = hashOf(refreshToken);
    const now = this.clock.now();
    for (const session of this.sessions.values()) {
      if (session.refreshHash === hash && session.refreshExpires > now) return this.rotate(session);
    }
    return undefined;
  }

  endSession(sessionId: string): void {
    this.sessions.delete(sessionId);
    this.devices.removeSession(sessionId);
  }

  /** Ends every session of the account. */
  revokeSessions(accountId: string): number {
    let ended = 0;
    for (const [id, session] of this.sessions) {
      if (session.accountId !== accountId) continue;
      this.sessions.delete(id);
      this.devices.removeSession(id);
      ended += 1;
    }
    return ended;
  }

  private rotate(session: SessionRecord): IssuedTokens {
    const tokens = { accessToken: newToken(), refreshToken: newToken() };
    const now = this.clock.now();
    session.accessHash = hashOf(tokens.accessToken);
    session.accessExpires = now + ACCESS_TOKEN_SECONDS * 1000;
    session.refreshHash = hashOf(tokens.refreshToken);
    session.refreshExpires = now + REFRESH_TOKEN_SECONDS * 1000;
    return tokens;
  }
}
