import { beforeEach, expect, test, vi } from "vitest";
import { errorBody, FakeShell, installFakeShell } from "./testing/fake-shell";

let shell: FakeShell;

async function freshModules() {
  const [account, bridge, marker, { vault }] = await Promise.all([
    import("./account"),
    import("../bridge/shell-bridge"),
    import("./signed-in-marker"),
    import("../vault"),
  ]);
  return { ...account, ...bridge, ...marker, vault };
}

/** Signs in, then records the local state at every step of the sign-out. */
async function signedInWithRecorder() {
  const m = await freshModules();
  shell.keychain = "refresh-1";
  await m.storeSession({ accessToken: "access-1" });
  m.markSignedIn();
  const steps: { step: string; marker: boolean; accessToken: string | null; keychain: string | null }[] = [];
  const record = (step: string) =>
    steps.push({ step, marker: m.isMarkedSignedIn(), accessToken: m.accessToken(), keychain: shell.keychain });
  shell.onCommand = ({ command }) => {
    if (command === "token_clear") record("token_clear");
  };
  const wipe = m.vault.wipe.bind(m.vault);
  vi.spyOn(m.vault, "wipe").mockImplementation(async () => {
    record("wipe");
    await wipe();
  });
  return { m, steps };
}

beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
});

test("with the service unreachable the local clearing runs in order and the network error is passed on", async () => {
  const { m, steps } = await signedInWithRecorder();
  shell.http = () => Promise.reject(new Error("Connection refused"));
  await expect(m.signOut()).rejects.toThrow(new TypeError("Connection refused"));
  expect(steps).toEqual([
    { step: "token_clear", marker: false, accessToken: null, keychain: "refresh-1" },
    { step: "wipe", marker: false, accessToken: null, keychain: null },
  ]);
});

test("a lost session during logout is not an error, and the clearing still runs", async () => {
  const { m, steps } = await signedInWithRecorder();
  shell.http = () => errorBody(401, "unauthorized");
  await expect(m.signOut()).resolves.toBeUndefined();
  expect(steps.map((s) => s.step)).toEqual(["token_clear", "wipe"]);
  expect(shell.keychain).toBeNull();
});

test("a successful logout sends the access token and leaves nothing behind", async () => {
  const { m, steps } = await signedInWithRecorder();
  shell.http = () => new Response(null, { status: 204 });
  await m.signOut();
  const [logout] = shell.requests;
  expect(new URL(logout!.url).pathname).toBe("/v1/auth/logout");
  expect(logout!.method).toBe("POST");
  expect(logout!.headers.get("Authorization")).toBe("Bearer access-1");
  expect(steps.map((s) => s.step)).toEqual(["token_clear", "wipe"]);
  expect(m.isMarkedSignedIn()).toBe(false);
});

test("the wipe deletes the vault and the device cache", async () => {
  const { m } = await signedInWithRecorder();
  const { deviceCache } = await import("../vault");
  await deviceCache.writeList(new Uint8Array(32), []);
  shell.http = () => new Response(null, { status: 204 });
  await m.signOut();
  const names = (await indexedDB.databases()).map((db) => db.name);
  expect(names).not.toContain("velmor-cache");
  expect(names).not.toContain("tarnwick-vault");
});

test("a failing token_clear does not stop the vault wipe", async () => {
  const { m, steps } = await signedInWithRecorder();
  shell.http = () => new Response(null, { status: 204 });
  shell.failures.set("token_clear", "keychain locked");
  await m.signOut();
  expect(steps.map((s) => s.step)).toEqual(["token_clear", "wipe"]);
});
