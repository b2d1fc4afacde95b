import { beforeEach, describe, expect, it, vi } from "vitest";
import { base64url } from "../codec/base64";
import { openWithRecoveryKey } from "../history-key/escrow";
import { makeRecoveryKey } from "../history-key/recovery-key";
import { installFakeShell, json, type FakeShell } from "../session/testing/fake-shell";

const vaults = vi.hoisted(() => ({ created: [] as [string, Uint8Array | null][] }));
vi.mock("../vault", () => ({
  vault: { create: async (userId: string, key: Uint8Array | null) => void vaults.created.push([userId, key]) },
}));

let shell: FakeShell;
let bodies: Record<string, unknown>[];
let answer: unknown;

beforeEach(async () => {
  vi.resetModules();
  vaults.created = [];
  bodies = [];
  shell = await installFakeShell();
  shell.http = async (request) => {
    bodies.push(JSON.parse(await request.text()));
    return json(200, answer);
  };
});

describe.each(["completeSignUp", "finishNewPassword"] as const)("%s", (operation) => {
  it("sends an escrow that the recovery key opens to the new vault's key, never the text itself", async () => {
    answer = { session: { accessToken: "a", refreshToken: "r" }, user: { id: "u1" } };
    const text = makeRecoveryKey();
    const flows = await import("./flows");
    expect(await flows[operation]("f1", text)).toEqual({ confirmed: true, user: { id: "u1" }, unlocked: true, hasPassword: false });
    const sent = bodies[0]!;
    expect(sent).toMatchObject({ flowId: "f1", transport: "bearer", device: { platform: "web" } });
    expect(JSON.stringify(sent)).not.toContain(text);
    const [[userId, historyKey]] = vaults.created as [[string, Uint8Array]];
    expect(userId).toBe("u1");
    expect(await openWithRecoveryKey(String(sent.recoveryKey), text)).toEqual(historyKey);
    expect(shell.keychain).toBe("r");
  });

  it("stores nothing when the answer names no user", async () => {
    answer = { session: { accessToken: "a", refreshToken: "r" } };
    const flows = await import("./flows");
    await expect(flows[operation]("f1", makeRecoveryKey())).rejects.toThrow();
    expect(vaults.created).toEqual([]);
    expect(shell.keychain).toBeNull();
  });
});

describe("finishSignIn", () => {
  it.each([
    ["no QR secret", undefined, base64url.encode(new Uint8Array(60))],
    ["a qrKey of 59 bytes", new Uint8Array(32), base64url.encode(new Uint8Array(59))],
    ["a qrKey that is not base64url", new Uint8Array(32), "***"],
  ])("makes a vault without a key for %s", async (_, secret, qrKey) => {
    answer = { session: { accessToken: "a" }, user: { id: "u2" }, confirmed: false, qrKey };
    const flows = await import("./flows");
    expect(await flows.finishSignIn("f", secret)).toEqual({ confirmed: false, user: { id: "u2" }, unlocked: false, hasPassword: false });
    expect(vaults.created).toEqual([["u2", null]]);
  });
});

describe("qrSignInStatus", () => {
  it.each([
    [{ status: "waiting" }, null],
    [{}, null],
    [{ status: "approved" }, "finish"],
    [{ status: "approved", next: "totp" }, "finish"],
    [{ status: "approved", next: "new_password" }, "new_password"],
  ])("reads %j as %s", async (state, want) => {
    answer = state;
    const flows = await import("./flows");
    expect(await flows.qrSignInStatus("q")).toBe(want);
  });
});
