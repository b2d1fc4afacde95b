// The history-key hand-off between two sessions of an account: the requesting session's public key
// and commit, the first answer, the revealed nonce and the sealed key relayed back. A request lives
// as long as its session, or until it is withdrawn or replaced.
import type { SessionRecord } from "./store.ts";

export interface KeyRequest {
  /** The request public key, base64url; a relay names it as `request`. */
  publicKey: string;
  commit: string;
  answer?: string;
  reveal?: string;
  reply?: string;
}

export class KeyRequests {
  private requests = new WeakMap<SessionRecord, KeyRequest>();

  clear(): void {
    this.requests = new WeakMap();
  }

  of(session: SessionRecord): KeyRequest | undefined {
    return this.requests.get(session);
  }

  /** The session's new request, in place of an earlier one and what was relayed to it. */
  open(session: SessionRecord, publicKey: string, commit: string): void {
    this.requests.set(session, { publicKey, commit });
  }

  withdraw(session: SessionRecord): void {
    this.requests.delete(session);
  }
}
