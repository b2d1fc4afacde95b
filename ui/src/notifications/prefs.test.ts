import { expect, test, vi } from "vitest";
import { makeVault, USER } from "../vault/testing/vault-fixture";
import { DEFAULT_NOTIFICATION_PREFS, NotificationPrefsStore } from "./prefs";

async function openVault(prefs: Record<string, unknown> = {}) {
  const { vault } = makeVault();
  await vault.create(USER, null);
  await vault.update((contents) => ({ contents: { ...contents, prefs: { ...contents.prefs, ...prefs } as typeof contents.prefs }, result: undefined }));
  return vault;
}

test("the defaults overlaid with the stored keys of their own type; a failed read gives the defaults", async () => {
  const vault = await openVault({ since: 1234, inApp: false, badgeMuted: "yes", sound: "glass" });
  const store = new NotificationPrefsStore(vault);
  const heard = vi.fn();
  store.onChange(heard);
  await store.load();
  expect(store.current()).toEqual({ ...DEFAULT_NOTIFICATION_PREFS, inApp: false, sound: "glass" });
  expect(heard).toHaveBeenCalledWith(store.current());

  vi.spyOn(vault, "read").mockRejectedValue(new Error("vault: locked"));
  await store.load();
  expect(store.current()).toEqual(DEFAULT_NOTIFICATION_PREFS);
  expect(heard).toHaveBeenCalledTimes(2);
});

test("a change is heard at once and stored beside `since` and the other keys", async () => {
  const vault = await openVault({ since: 1234, other: "kept" });
  const store = new NotificationPrefsStore(vault);
  await store.load();
  const heard = vi.fn();
  const stop = store.onChange(heard);
  const saving = store.set("reactions", false);
  expect(heard).toHaveBeenCalledWith(expect.objectContaining({ reactions: false }));
  await saving;
  await store.set("sound", "pop");
  expect((await vault.read()).prefs).toEqual({ since: 1234, other: "kept", reactions: false, sound: "pop" });
  stop();
  await store.set("inApp", false);
  expect(heard).toHaveBeenCalledTimes(2);
});

test("a failed save keeps the value in page memory", async () => {
  const vault = await openVault();
  const store = new NotificationPrefsStore(vault);
  vi.spyOn(vault, "update").mockRejectedValue(new Error("vault: locked"));
  await expect(store.set("badgeMuted", true)).resolves.toBeUndefined();
  expect(store.current().badgeMuted).toBe(true);
});

test("an unknown stored tone plays and shows as ping", async () => {
  const store = new NotificationPrefsStore(await openVault({ sound: "trumpet" }));
  await store.load();
  expect(store.current().sound).toBe("trumpet");
  expect(store.currentSound()).toBe("ping");
});
