import { beforeEach, describe, expect, test, vi } from "vitest";
import { FakeShell, installFakeShell } from "../session/testing/fake-shell";

let shell: FakeShell;

async function freshBridge() {
  return import("./shell-bridge");
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
});

describe("ShellBridge", () => {
  test.each([
    [-3.7, 0],
    [12.9, 12],
    [0, 0],
    [7, 7],
  ])("setBadge(%d) sends the count %d", async (n, count) => {
    const bridge = await freshBridge();
    bridge.setBadge(n);
    await vi.waitFor(() => expect(shell.commands).toEqual([{ command: "set_badge", args: { count } }]));
  });

  test("vaultKey asks the shell for vault_key and passes its failure text as an Error", async () => {
    const bridge = await freshBridge();
    shell.failures.set("vault_key", "The keychain is locked");
    await expect(bridge.vaultKey()).rejects.toThrow(new Error("The keychain is locked"));
    expect(shell.commands).toEqual([{ command: "vault_key", args: {} }]);
  });

  test("a failing set_badge is ignored", async () => {
    const bridge = await freshBridge();
    shell.failures.set("set_badge", "no window");
    expect(() => bridge.setBadge(3)).not.toThrow();
    await vi.waitFor(() => expect(shell.commandNames()).toEqual(["set_badge"]));
  });

  test("notifyDesktop sends a null body when none is given and answers whether it worked", async () => {
    const bridge = await freshBridge();
    await expect(bridge.notifyDesktop("New message")).resolves.toBe(true);
    await expect(bridge.notifyDesktop("Alice", "hi")).resolves.toBe(true);
    shell.failures.set("notify", "no notification server");
    await expect(bridge.notifyDesktop("x")).resolves.toBe(false);
    expect(shell.commands.map((c) => c.args)).toEqual([
      { title: "New message", body: null },
      { title: "Alice", body: "hi" },
      { title: "x", body: null },
    ]);
  });

  test("storeSession keeps the access token in memory and hands only the refresh token to the shell", async () => {
    const bridge = await freshBridge();
    await bridge.storeSession(undefined);
    expect(shell.commands).toEqual([]);
    await bridge.storeSession({ accessToken: "a1", refreshToken: "r1" });
    expect(bridge.accessToken()).toBe("a1");
    expect(shell.commands).toEqual([{ command: "token_set", args: { token: "r1" } }]);
    expect(localStorage.length + sessionStorage.length).toBe(0);
  });

  test("clearSession forgets the access token before the keychain call, whose failure is ignored", async () => {
    const bridge = await freshBridge();
    await bridge.storeSession({ accessToken: "a1" });
    let tokenDuringClear: string | null = "unset";
    shell.onCommand = () => (tokenDuringClear = bridge.accessToken());
    shell.failures.set("token_clear", "keychain locked");
    await expect(bridge.clearSession()).resolves.toBeUndefined();
    expect(tokenDuringClear).toBeNull();
  });

  test("a command's plain-text failure reaches the caller as an Error with that text", async () => {
    const bridge = await freshBridge();
    shell.failures.set("update_install", "no update is ready");
    await expect(bridge.requestUpdateInstall()).rejects.toThrow(new Error("no update is ready"));
  });

  test("onUpdateChanged passes each payload on until unsubscribed", async () => {
    const bridge = await freshBridge();
    const seen: unknown[] = [];
    const stop = bridge.onUpdateChanged((status) => seen.push(status));
    await vi.waitFor(() => expect(shell.listenerCount("update-changed")).toBe(1));
    const status = { version: "0.2.0", notes: "", downloaded: 10, total: null, ready: false };
    shell.emit("update-changed", status);
    shell.emit("update-changed", null);
    stop();
    shell.emit("update-changed", status);
    expect(seen).toEqual([status, null]);
  });

  test.each([
    ["before the IPC module has loaded", false],
    ["while the shell is registering the listener", true],
  ])("unsubscribing %s leaves no listener behind", async (_, afterLoad) => {
    const bridge = await freshBridge();
    shell.holdListens = true;
    const callback = vi.fn();
    const stop = bridge.onUpdateChanged(callback);
    if (afterLoad) await bridge.readUpdateStatus(); // the IPC module is loaded and the listen is on its way
    stop();
    shell.completeListens();
    await flush();
    shell.emit("update-changed", null);
    expect(callback).not.toHaveBeenCalled();
    expect(shell.listenerCount("update-changed")).toBe(0);
  });
});
