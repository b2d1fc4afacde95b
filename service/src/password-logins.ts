// Password unlocks on the OPAQUE server: the service's server setup, the logins between their start
// and finish, and the tries of each account (3 per 15 minutes).
import { ready, server } from "@serenity-kit/opaque";
import { RateWindow } from "./rate-window.ts";
import { randomToken } from "./secrets.ts";
import { FLOW_MS } from "./sign-in-flows.ts";

export const PASSWORD_TRIES = 3;

export interface PasswordLogin {
  id: string;
  accountId: string;
  sessionId: string;
  serverLoginState: string;
  expires: number;
}

export class PasswordLogins {
  /** The server's long-term OPAQUE keys, made on first use, once per service run. */
  private setup: string | undefined;
  readonly tries = new RateWindow(PASSWORD_TRIES, 15 * 60_000);
  private readonly logins = new Map<string, PasswordLogin>();

  clear(): void {
    this.logins.clear();
    this.tries.clear();
  }

  private async serverSetup(): Promise<string> {
    await ready;
    return (this.setup ??= server.createSetup());
  }

  /** The server's registration response for a new password of the account. */
  async registrationResponse(accountId: string, registrationRequest: string): Promise<string> {
    const serverSetup = await this.serverSetup();
    return server.createRegistrationResponse({ serverSetup, userIdentifier: accountId, registrationRequest }).registrationResponse;
  }

  /** Starts a login against the account's record; undefined when the request is malformed. */
  async start(accountId: string, sessionId: string, record: string, ke1: string, now: number): Promise<{ login: PasswordLogin; ke2: string } | undefined> {
    const serverSetup = await this.serverSetup();
    let started;
    try {
      started = server.startLogin({ serverSetup, userIdentifier: accountId, registrationRecord: record, startLoginRequest: ke1 });
    } catch {
      return undefined;
    }
    const login: PasswordLogin = { id: randomToken(), accountId, sessionId, serverLoginState: started.serverLoginState, expires: now + FLOW_MS };
    this.logins.set(login.id, login);
    return { login, ke2: started.loginResponse };
  }

  /** Takes the session's live login of the id: each login is finished at most once. */
  take(id: string, sessionId: string, now: number): PasswordLogin | undefined {
    const login = this.logins.get(id);
    if (!login || login.sessionId !== sessionId) return undefined;
    this.logins.delete(id);
    return login.expires > now ? login : undefined;
  }

  /** Whether the client's finish proves the password. */
  finish(login: PasswordLogin, ke3: string): boolean {
    try {
      server.finishLogin({ serverLoginState: login.serverLoginState, finishLoginRequest: ke3 });
      return true;
    } catch {
      return false;
    }
  }
}
