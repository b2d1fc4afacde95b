// The official channel: fetching it, its preferences, and which fetch raises a notice.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { brand } from "../api/origins";
import { withSession } from "../session/with-session";
import { plainText } from "../text/plain-text";
import { OFFICIAL_CHAT_ID } from "./fragments";

export const NOTICE_CHARS = 120;

export interface OfficialMessage {
  id: string;
  /** Text with the rich-text marks. */
  body: string;
  /** Milliseconds. */
  at: number;
}

export interface OfficialChannelState {
  /** Newest first. */
  messages: OfficialMessage[];
  muted: boolean;
  unread: number;
}

export const NO_OFFICIAL: OfficialChannelState = Object.freeze({ messages: [], muted: false, unread: 0 }) as OfficialChannelState;

export interface OfficialNotice {
  id: string;
  chatId: typeof OFFICIAL_CHAT_ID;
  title: string;
  text: string;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** The channel record with the defaults for missing fields; messages without an id or a readable time are dropped. */
export function officialOf(body: unknown): OfficialChannelState {
  const record = isRecord(body) ? body : {};
  const messages = (Array.isArray(record.messages) ? (record.messages as unknown[]) : []).flatMap((entry) => {
    if (!isRecord(entry) || typeof entry.id !== "string" || entry.id === "") return [];
    const at = typeof entry.createdAt === "string" ? Date.parse(entry.createdAt) : NaN;
    return Number.isFinite(at) ? [{ id: entry.id, body: typeof entry.body === "string" ? entry.body : "", at }] : [];
  });
  const unread = typeof record.unread === "number" && Number.isFinite(record.unread) ? Math.max(0, Math.floor(record.unread)) : 0;
  return { messages, muted: record.muted === true, unread };
}

export async function fetchOfficial(): Promise<OfficialChannelState> {
  return officialOf(await withSession(() => expectData(apiClient().GET("/v1/official"))));
}

export async function setOfficialMuted(muted: boolean): Promise<void> {
  await withSession(() => expectData(apiClient().PUT("/v1/official/prefs", { body: { muted } })));
}

export async function markOfficialRead(): Promise<void> {
  await withSession(() => expectData(apiClient().PUT("/v1/official/prefs", { body: { read: true } })));
}

export function officialNotice(message: OfficialMessage): OfficialNotice {
  return { id: message.id, chatId: OFFICIAL_CHAT_ID, title: brand.name, text: plainText(message.body).slice(0, NOTICE_CHARS) };
}

export interface OfficialRefresh {
  channel: OfficialChannelState;
  /** The newest message not in the previous fetch, unless muted, the first fetch, or read where it is shown. */
  notice: OfficialNotice | null;
}

/**
 * Fetches of the channel in this page, one at a time, each compared with the one before. A failed
 * fetch answers null and changes nothing.
 */
export class OfficialFeed {
  private seen: ReadonlySet<string> | null = null;
  private queue: Promise<unknown> = Promise.resolve();

  constructor(private readonly fetch: () => Promise<OfficialChannelState> = fetchOfficial) {}

  /** `shownNow` tells, when the answer comes, whether the channel is the open chat in a visible document. */
  refresh(shownNow: () => boolean): Promise<OfficialRefresh | null> {
    const run = this.queue.then(() => this.fetchOnce(shownNow));
    this.queue = run;
    return run;
  }

  private async fetchOnce(shownNow: () => boolean): Promise<OfficialRefresh | null> {
    let channel: OfficialChannelState;
    try {
      channel = await this.fetch();
    } catch {
      return null;
    }
    const before = this.seen;
    this.seen = new Set(channel.messages.map((message) => message.id));
    const fresh = before === null ? undefined : channel.messages.find((message) => !before.has(message.id));
    const notice = fresh && !channel.muted && !shownNow() ? officialNotice(fresh) : null;
    return { channel, notice };
  }
}
