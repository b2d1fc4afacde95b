// The account operations as the service sees them: paths, bodies, and what a missing answer field reads as.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { base64url } from "../codec/base64";
import { openQrKey } from "../history-key/qr-transfer";
import { errorBody, installFakeShell, json, type FakeShell } from "../session/testing/fake-shell";
import { emptyContents, vault } from "../vault";
import { changeUsername, setInactivityMonths } from "./account";
import { changePassword, deleteAccount } from "./credentials";
import { reauthWithPassword } from "./reauth";
import { answerApproval, approveQrLogin, denyApproval, listApprovals, peekQrLogin } from "./approvals";
import { deleteSession, listSessionEvents, setSessionTtl, terminateOtherSessions } from "./sessions";

interface Sent {
  method: string;
  path: string;
  body: unknown;
}

let shell: FakeShell;
let sent: Sent[];
let answers: Map<string, Response | (() => Response)>;
const HISTORY_KEY = new Uint8Array(32).fill(9);
const SECRET = new Uint8Array(32).fill(4);
const TOKEN = "t".repeat(43);

beforeEach(async () => {
  shell ??= await installFakeShell();
  shell.reset();
  sent = [];
  answers = new Map();
  shell.http = async (request) => {
    const path = new URL(request.url).pathname;
    const text = await request.text();
    sent.push({ method: request.method, path, body: text === "" ? undefined : JSON.parse(text) });
    const answer = answers.get(`${request.method} ${path}`);
    if (answer === undefined) return new Response(null, { status: 204 });
    return typeof answer === "function" ? answer() : answer.clone();
  };
  vi.restoreAllMocks();
  vi.spyOn(vault, "read").mockResolvedValue({ ...emptyContents(), historyKey: HISTORY_KEY });
  vi.spyOn(vault, "status", "get").mockReturnValue("unlocked");
});

describe("account settings", () => {
  it.each([
    ["@alice", "alice"],
    ["alice", "alice"],
    ["@@alice", "@alice"],
  ])("sends the user name %s as %s", async (typed, username) => {
    answers.set("PUT /v1/accounts/me/username", json(200, { id: "u1", username }));
    await expect(changeUsername(typed)).resolves.toMatchObject({ username });
    expect(sent).toEqual([{ method: "PUT", path: "/v1/accounts/me/username", body: { username } }]);
  });

  it("sends the inactivity months and the unused-session days", async () => {
    await setInactivityMonths(3);
    await setSessionTtl(180);
    expect(sent).toEqual([
      { method: "PUT", path: "/v1/accounts/me/inactivity", body: { months: 3 } },
      { method: "PUT", path: "/v1/sessions/settings", body: { ttlDays: 180 } },
    ]);
  });

  it("passes the service's refusal on as its error", async () => {
    answers.set("PUT /v1/accounts/me/username", errorBody(409, "taken", "That username is taken."));
    await expect(changeUsername("bob")).rejects.toMatchObject({ name: "ApiError", code: "taken", message: "That username is taken." });
  });
});

describe("sessions", () => {
  it("logs out one or all other sessions; a missing count reads as 0", async () => {
    await deleteSession("s 2");
    answers.set("POST /v1/sessions/terminate-others", json(200, { terminated: 3 }));
    await expect(terminateOtherSessions()).resolves.toBe(3);
    answers.set("POST /v1/sessions/terminate-others", json(200, {}));
    await expect(terminateOtherSessions()).resolves.toBe(0);
    expect(sent.map((request) => `${request.method} ${request.path}`)).toEqual([
      "DELETE /v1/sessions/s%202",
      "POST /v1/sessions/terminate-others",
      "POST /v1/sessions/terminate-others",
    ]);
  });

  it("reads the notices, an absent list as none", async () => {
    const event = { id: "e1", kind: "new_login", createdAt: "2026-12-30T08:00:00Z" };
    answers.set("GET /v1/sessions/events", json(200, { events: [event] }));
    await expect(listSessionEvents()).resolves.toEqual([event]);
    answers.set("GET /v1/sessions/events", json(200, {}));
    await expect(listSessionEvents()).resolves.toEqual([]);
  });
});

describe("login approvals", () => {
  it("reads missing approval fields as empty texts", async () => {
    answers.set("GET /v1/auth/approvals", json(200, { approvals: [{ id: "a1", deviceName: "Laptop", platform: "linux" }, { id: "a2" }] }));
    await expect(listApprovals()).resolves.toEqual([
      { id: "a1", deviceName: "Laptop", platform: "linux" },
      { id: "a2", deviceName: "", platform: "" },
    ]);
    answers.set("GET /v1/auth/approvals", json(200, {}));
    await expect(listApprovals()).resolves.toEqual([]);
  });

  it("answers with the number as an integer, and denies without a body", async () => {
    await answerApproval("a1", 42);
    await denyApproval("a1");
    expect(sent).toEqual([
      { method: "POST", path: "/v1/auth/approvals/a1", body: { number: 42 } },
      { method: "POST", path: "/v1/auth/approvals/a1/deny", body: undefined },
    ]);
  });

  it("peeks at the waiting device, missing fields read as empty texts", async () => {
    answers.set("POST /v1/auth/qr/peek", json(200, {}));
    await expect(peekQrLogin(TOKEN)).resolves.toEqual({ deviceName: "", platform: "" });
    expect(sent).toEqual([{ method: "POST", path: "/v1/auth/qr/peek", body: { qrToken: TOKEN } }]);
  });
});

describe("QR approval", () => {
  it("sends the history key sealed for the code's secret and the user id", async () => {
    await approveQrLogin({ token: TOKEN, secret: SECRET }, "u1");
    const body = sent[0]?.body as { qrToken: string; key: string };
    expect(body.qrToken).toBe(TOKEN);
    const sealed = base64url.decode(body.key);
    await expect(openQrKey(sealed, SECRET, "u1")).resolves.toEqual(HISTORY_KEY);
    await expect(openQrKey(sealed, SECRET, "u2")).resolves.toBeNull();
  });

  it.each([
    ["a code without a secret", { token: TOKEN }, HISTORY_KEY, "unlocked"],
    ["a device without the history key", { token: TOKEN, secret: SECRET }, null, "unlocked"],
    ["a vault left locked", { token: TOKEN, secret: SECRET }, HISTORY_KEY, "locked"],
    ["a page that found no vault", { token: TOKEN, secret: SECRET }, HISTORY_KEY, "missing"],
  ] as const)("approves without a key for %s", async (_case, code, historyKey, status) => {
    vi.spyOn(vault, "read").mockResolvedValue({ ...emptyContents(), historyKey });
    vi.spyOn(vault, "status", "get").mockReturnValue(status);
    await approveQrLogin(code, "u1");
    expect(sent).toEqual([{ method: "POST", path: "/v1/auth/qr/approve", body: { qrToken: TOKEN } }]);
  });
});

describe("protected changes", () => {
  it("sends nothing for a password change on a device without the history key", async () => {
    vi.spyOn(vault, "read").mockResolvedValue({ ...emptyContents(), historyKey: null });
    await expect(changePassword("r1", "a long new password")).rejects.toThrow("This device does not hold the history key. Log in again first.");
    expect(sent).toEqual([]);
  });

  it("clears this device only after the service accepted the deletion", async () => {
    const wipe = vi.spyOn(vault, "wipe").mockResolvedValue(undefined);
    answers.set("POST /v1/accounts/me/delete", errorBody(403, "reauth_required"));
    await expect(deleteAccount("r1")).rejects.toMatchObject({ code: "reauth_required" });
    expect(wipe).not.toHaveBeenCalled();
    expect(shell.commands.map((command) => command.command)).not.toContain("token_clear");

    answers.delete("POST /v1/accounts/me/delete");
    await deleteAccount("r1");
    expect(sent.at(-1)).toEqual({ method: "POST", path: "/v1/accounts/me/delete", body: { reauthToken: "r1" } });
    expect(wipe).toHaveBeenCalledOnce();
    expect(shell.commands.map((command) => command.command)).toContain("token_clear");
  });

  it("gives WrongPassword when the login cannot finish, without a finish request", async () => {
    answers.set("POST /v1/auth/reauth/start", json(200, { flowId: "f1", ke2: "AAAA", left: 2 }));
    await expect(reauthWithPassword("pw")).rejects.toMatchObject({ name: "WrongPassword", message: "The password is not correct." });
    expect(sent.map((request) => request.path)).toEqual(["/v1/auth/reauth/start"]);
  });
});
