// The service's data, in memory only: a restart or a reset loses it.
import { createHash, randomBytes, randomUUID } from "node:crypto";
import type { components } from "../../docs/api/schema.d.ts";
import type { Clock } from "./clock.ts";
import { AccountSecurity } from "./account-security.ts";
import { DeviceRegistry } from "./device-registry.ts";
import { KeyRequests } from "./key-requests.ts";
import { MailOutlet } from "./mail-outlet.ts";
import { PasswordLogins } from "./password-logins.ts";
import { ProofOfWork } from "./proof-of-work.ts";
import { SignInFlows } from "./sign-in-flows.ts";
import { PersonaRegistry } from "./persona-registry.ts";
import { ChatRegistry } from "./chat-registry.ts";
import { InboxQueues } from "./inbox-queues.ts";
import { MessageLog } from "./message-log.ts";
import { ArchiveStore } from "./archive-store.ts";
import { ContactBook } from "./contact-book.ts";
import { PresenceBoard } from "./presence-board.ts";
import { OfficialChannel } from "./official-channel.ts";
import { BusinessStore } from "./business-store.ts";
import { ProfileStore } from "./profile-store.ts";
import { SessionEvents } from "./session-events.ts";
import { AccountFlows } from "./account-flows.ts";
import { BlockList } from "./block-list.ts";
import { ReportLog } from "./report-log.ts";
import { FileStore } from "./file-store.ts";
import { GifLibrary } from "./gif-library.ts";
import { EmojiStore } from "./emoji-store.ts";

export type Account = components["schemas"]["Account"];
export type PrivacySettings = components["schemas"]["PrivacySettings"];
export type BadgeSettings = components["schemas"]["BadgeSettings"];
export type BadgeRecord = components["schemas"]["BadgeRecord"];
/** What the service team gives an account: marks and a label. */
export type TeamBadges = Pick<BadgeRecord, "verified" | "staff" | "label">;

export const ACCESS_TOKEN_SECONDS = 15 * 60;
export const REFRESH_TOKEN_SECONDS = 30 * 24 * 60 * 60;
export const DEFAULT_SESSION_TTL_DAYS = 90;
export const DEFAULT_INACTIVE_DELETE_MONTHS = 6;
const DAY_MS = 24 * 60 * 60_000;
const MONTH_MS = 30 * DAY_MS;

export interface DeviceInfo {
  name: string;
  platform: string;
  appVersion: string;
}

export interface SessionRecord {
  id: string;
  accountId: string;
  accessHash: string;
  accessExpires: number;
  refreshHash: string;
  refreshExpires: number;
  device: DeviceInfo;
  createdAt: number;
  lastUsed: number;
  confirmed: boolean;
  /** Access tokens made by the test controls beside the session's own, by hash, with their expiry. */
  extraAccess: Map<string, number>;
}

export interface SessionOptions {
  device?: DeviceInfo;
  /** Approved from another device of the account (by number or QR). */
  approved?: boolean;
}

const UNKNOWN_DEVICE: DeviceInfo = { name: "", platform: "", appVersion: "" };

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
  readonly teamBadges = new Map<string, TeamBadges>();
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
  readonly official = new OfficialChannel();
  readonly profiles = new ProfileStore();
  readonly business = new BusinessStore();
  readonly files = new FileStore();
  readonly gifs = new GifLibrary();
  readonly emoji = new EmojiStore();

  readonly security = new AccountSecurity();
  readonly pow = new ProofOfWork();
  readonly signIns = new SignInFlows();
  readonly mail = new MailOutlet();
  readonly passwordLogins = new PasswordLogins();
  readonly keyRequests = new KeyRequests();
  readonly events = new SessionEvents();
  readonly accountFlows = new AccountFlows();
  readonly blocks = new BlockList();
  readonly reports = new ReportLog();
  /** Each account's month of joining, "YYYY-MM". */
  readonly joinMonths = new Map<string, string>();
  /** When each account last used one of its sessions (or was made). */
  readonly lastActive = new Map<string, number>();

  constructor(private readonly clock: Clock) {}

  clear(): void {
    this.accounts.clear();
    this.privacy.clear();
    this.badges.clear();
    this.sessions.clear();
    this.devices.clear();
    this.personas.clear();
    this.security.clear();
    this.pow.clear();
    this.signIns.clear();
    this.mail.clear();
    this.passwordLogins.clear();
    this.keyRequests.clear();
    this.events.clear();
    this.accountFlows.clear();
    this.blocks.clear();
    this.reports.clear();
    this.joinMonths.clear();
    this.lastActive.clear();
    this.chats.clear();
    this.inbox.clear();
    this.messages.clear();
    this.archive.clear();
    this.contacts.clear();
    this.presence.clear();
    this.teamBadges.clear();
    this.official.clear();
    this.profiles.clear();
    this.business.clear();
    this.files.clear();
    this.gifs.clear();
    this.emoji.clear();
  }

  createAccount(username: string): Account {
    const account: Account = { id: randomUUID(), username };
    this.accounts.set(account.id, account);
    this.privacy.set(account.id, { ...DEFAULT_PRIVACY });
    this.badges.set(account.id, {});
    this.joinMonths.set(account.id, new Date(this.clock.now()).toISOString().slice(0, 7));
    this.lastActive.set(account.id, this.clock.now());
    return account;
  }

  now(): number {
    return this.clock.now();
  }

  /**
   * Opens a new session of the account. It is confirmed when approved from another device or when
   * the account has no other confirmed session.
   */
  openSession(accountId: string, options: SessionOptions = {}): IssuedTokens {
    return this.startSession(accountId, options).tokens;
  }

  /** `openSession`, answering the session's record beside its tokens. */
  startSession(accountId: string, options: SessionOptions = {}): { record: SessionRecord; tokens: IssuedTokens } {
    const now = this.clock.now();
    const session: SessionRecord = {
      id: randomUUID(),
      accountId,
      accessHash: "",
      accessExpires: 0,
      refreshHash: "",
      refreshExpires: 0,
      device: { ...(options.device ?? UNKNOWN_DEVICE) },
      createdAt: now,
      lastUsed: now,
      confirmed: options.approved === true || !this.hasConfirmedSession(accountId),
      extraAccess: new Map(),
    };
    this.sessions.set(session.id, session);
    return { record: session, tokens: this.rotate(session) };
  }

  session(sessionId: string): SessionRecord | undefined {
    this.endUnused();
    return this.sessions.get(sessionId);
  }

  /** The account's sessions, oldest first. */
  sessionsOf(accountId: string): SessionRecord[] {
    this.endUnused();
    return [...this.sessions.values()].filter((session) => session.accountId === accountId);
  }

  hasConfirmedSession(accountId: string): boolean {
    return this.sessionsOf(accountId).some((session) => session.confirmed);
  }

  /** A further access token of a live session, leaving its own tokens as they are. */
  addAccessToken(sessionId: string): string | undefined {
    const session = this.sessions.get(sessionId);
    if (!session || session.refreshExpires <= this.clock.now()) return undefined;
    const token = newToken();
    session.extraAccess.set(hashOf(token), this.clock.now() + ACCESS_TOKEN_SECONDS * 1000);
    return token;
  }

  /** The live session whose access token this is; its use counts as activity. */
  sessionOfAccessToken(token: string): SessionRecord | undefined {
    this.endUnused();
    const hash = hashOf(token);
    const now = this.clock.now();
    for (const session of this.sessions.values()) {
      const expires = session.accessHash === hash ? session.accessExpires : session.extraAccess.get(hash);
      if (expires === undefined || expires <= now) continue;
      session.lastUsed = now;
      this.lastActive.set(session.accountId, now);
      return session;
    }
    return undefined;
  }

  /** Exchanges a live refresh token for new tokens; the old refresh token stops working. */
  refresh(refreshToken: string): IssuedTokens | undefined {
    this.endUnused();
    const hash = hashOf(refreshToken);
    const now = this.clock.now();
    for (const session of this.sessions.values()) {
      if (session.refreshHash !== hash || session.refreshExpires <= now) continue;
      session.lastUsed = now;
      this.lastActive.set(session.accountId, now);
      return this.rotate(session);
    }
    return undefined;
  }

  /**
   * Deletes the accounts left unused for their `inactiveDeleteMonths` (30-day months), then ends the
   * sessions left unused for longer than their account's limit (`sessionTtlDays`), each with a notice.
   */
  private endUnused(): void {
    const now = this.clock.now();
    for (const [accountId, account] of this.accounts) {
      const months = account.inactiveDeleteMonths ?? DEFAULT_INACTIVE_DELETE_MONTHS;
      if ((this.lastActive.get(accountId) ?? now) + months * MONTH_MS <= now) this.deleteAccount(accountId);
    }
    for (const session of this.sessions.values()) {
      const days = this.accounts.get(session.accountId)?.sessionTtlDays ?? DEFAULT_SESSION_TTL_DAYS;
      if (session.lastUsed + days * DAY_MS > now) continue;
      this.endSession(session.id);
      this.events.add(session.accountId, "session_terminated", now);
    }
  }

  /** The account and everything of it: sessions (and their devices), credentials, profile, contacts, blocks, settings and notices. */
  deleteAccount(accountId: string): void {
    this.revokeSessions(accountId);
    this.security.forget(accountId);
    this.profiles.forget(accountId);
    this.contacts.forget(accountId);
    this.blocks.forget(accountId);
    this.events.forget(accountId);
    this.privacy.delete(accountId);
    this.badges.delete(accountId);
    this.teamBadges.delete(accountId);
    this.lastActive.delete(accountId);
    this.accounts.delete(accountId);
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
