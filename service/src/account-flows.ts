// The short steps of a signed-in session: re-authentication tokens, and the flows of an e-mail
// re-authentication, a password change, an e-mail change and an authenticator set-up. Each belongs
// to the session that began it and lasts 10 minutes; a re-authentication token is single-use and
// lasts 5 minutes.
import { createHash } from "node:crypto";
import { RateWindow } from "./rate-window.ts";
import { randomToken } from "./secrets.ts";
import { CODE_TRIES, FLOW_MS } from "./sign-in-flows.ts";

export const REAUTH_MS = 5 * 60_000;

export interface Owner {
  accountId: string;
  sessionId: string;
}

type Owned<T> = T & Owner & { id: string; expires: number };

/** A flow that waits for mailed codes: the wrong tries it has left. */
export interface CodeFlow {
  tries: number;
}

export class SessionFlows<T extends object> {
  private readonly flows = new Map<string, Owned<T>>();

  clear(): void {
    this.flows.clear();
  }

  open(owner: Owner, data: T, now: number): Owned<T> {
    const flow: Owned<T> = { ...data, accountId: owner.accountId, sessionId: owner.sessionId, id: randomToken(), expires: now + FLOW_MS };
    this.flows.set(flow.id, flow);
    return flow;
  }

  /** The session's live flow of the id. */
  get(id: string, sessionId: string, now: number): Owned<T> | undefined {
    const flow = this.flows.get(id);
    if (flow && flow.expires <= now) this.flows.delete(id);
    return flow && flow.sessionId === sessionId && flow.expires > now ? flow : undefined;
  }

  end(id: string): void {
    this.flows.delete(id);
  }
}

const hashOf = (token: string) => createHash("sha256").update(token).digest("hex");

export class ReauthTokens {
  /** Owners by the SHA-256 of their token, with the expiry. */
  private readonly tokens = new Map<string, Owner & { expires: number }>();

  clear(): void {
    this.tokens.clear();
  }

  issue(owner: Owner, now: number): string {
    const token = randomToken();
    this.tokens.set(hashOf(token), { ...owner, expires: now + REAUTH_MS });
    return token;
  }

  /** Uses the token up; true when it was live and the session's own. */
  redeem(token: string, sessionId: string, now: number): boolean {
    const hash = hashOf(token);
    const held = this.tokens.get(hash);
    if (!held || held.sessionId !== sessionId) return false;
    this.tokens.delete(hash);
    return held.expires > now;
  }
}

export class AccountFlows {
  readonly reauthTokens = new ReauthTokens();
  readonly emailReauths = new SessionFlows<CodeFlow & { codeDigest: Buffer }>();
  readonly passwordChanges = new SessionFlows<object>();
  readonly emailChanges = new SessionFlows<CodeFlow & { newEmail: string; currentDigest: Buffer; newDigest: Buffer }>();
  readonly totpSetups = new SessionFlows<{ secret: string }>();
  /** Wrong authenticator or backup codes of signed-in requests, per account: 5 in 15 minutes. */
  readonly secondFactorTries = new RateWindow(CODE_TRIES, 15 * 60_000);

  clear(): void {
    this.reauthTokens.clear();
    this.emailReauths.clear();
    this.passwordChanges.clear();
    this.emailChanges.clear();
    this.totpSetups.clear();
    this.secondFactorTries.clear();
  }
}
