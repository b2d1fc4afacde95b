// Sign-in steps as the web client takes them, for the tests of the flows.
import { randomBytes } from "node:crypto";
import { meetsDifficulty } from "../src/proof-of-work.ts";
import type { Answer } from "./helpers.ts";

type Call = (method: string, path: string, body?: unknown, token?: string) => Promise<Answer>;

export const device = { name: "Chrome on Linux", platform: "web", appVersion: "0.1.0" };

/** A recovery escrow in the format the service checks: 61 bytes starting with 1. */
export const escrow = () => Buffer.concat([Buffer.from([1]), randomBytes(60)]).toString("base64url");

export function signInSteps(call: Call) {
  async function proofOfWork(purpose: "login" | "qr") {
    const { challenge, difficulty } = (await call("POST", "/v1/pow/challenge", { purpose })).body;
    let n = 0;
    while (!meetsDifficulty(challenge, purpose, String(n), difficulty)) n += 1;
    return { challenge, nonce: String(n) };
  }

  const start = async (email: string) => call("POST", "/v1/auth/start", { email, pow: await proofOfWork("login"), device });

  /** The newest code mailed to the address. */
  async function codeOf(email: string): Promise<string> {
    const mail = (await call("GET", `/test/mail?to=${encodeURIComponent(email)}`)).body as { code: string }[];
    return mail.at(-1)!.code;
  }

  /** Start and code: answers the flow after the code with its next step. */
  async function verifyEmail(email: string): Promise<{ flowId: string; next: string }> {
    const started = await start(email);
    return (await call("POST", "/v1/auth/code", { flowId: started.body.flowId, code: await codeOf(email) })).body;
  }

  const finish = (flowId: string) => call("POST", "/v1/auth/login/finish", { flowId, device, transport: "bearer" });

  /** A whole sign-up; answers the new session and user. */
  async function signUp(email: string, username: string) {
    const { flowId } = await verifyEmail(email);
    await call("POST", "/v1/accounts/signup/username", { flowId, username });
    const done = await call("POST", "/v1/accounts/signup/complete", { flowId, recoveryKey: escrow(), device, transport: "bearer" });
    return done.body as { session: { accessToken: string; refreshToken: string }; user: { id: string; username: string } };
  }

  /** A sign-in of an existing account by e-mail code alone; answers the finish. */
  async function signInByCode(email: string) {
    const { flowId } = await verifyEmail(email);
    return (await finish(flowId)).body;
  }

  return { proofOfWork, start, codeOf, verifyEmail, finish, signUp, signInByCode };
}
