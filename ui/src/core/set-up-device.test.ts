// setUpDevice on the built core module and the real vault, against the local local.service.
import { beforeAll, beforeEach, describe, expect, test } from "vitest";
import { serveCoreModule } from "../../test/core-module";
import { useLocalService } from "../../test/local-service";
import { ApiError } from "../api/api-error";
import { createApiClient } from "../api/client";
import { storeSession } from "../bridge/shell-bridge";
import { PersonaVault, type Vault, type VaultContents } from "../vault";
import { makeVault } from "../vault/testing/vault-fixture";
import { DeviceKeysLost } from "./device-keys-lost";
import { loadCore } from "./load-core";
import { setUpDevice } from "./set-up-device";

beforeAll(async () => {
  serveCoreModule();
  await loadCore();
});

const local = useLocalService();
let vault: Vault;
let user: { userId: string; accessToken: string; refreshToken: string };
const api = createApiClient("https://api.invalid");

beforeEach(async () => {
  local.service.sent.length = 0;
  user = await local.service.signIn("alice", local.shell);
  ({ vault } = makeVault());
  await vault.create(user.userId, new Uint8Array(32).fill(1));
});

const count = async () =>
  (await local.service.call<{ remaining: number }>("GET", "/v1/devices/key-packages/count", undefined, user.accessToken)).remaining;

/** Takes `n` packages of the identity (the user by default) with another account's claims. */
async function claim(n: number, identity = user.userId): Promise<void> {
  const carol = await local.service.account(`carol${n}`);
  for (let i = 0; i < n; i += 1) await local.service.call("POST", "/v1/devices/claim", { userId: identity }, carol.accessToken);
}

async function change(target: Vault | PersonaVault, fields: Partial<VaultContents>): Promise<void> {
  await target.update((contents) => ({ contents: { ...contents, ...fields }, result: undefined }));
}

const uploads = () =>
  local.service.sent
    .filter((request) => request.path === "/v1/devices/key-packages")
    .map((request) => request.body as { keyPackages: string[]; lastResort?: string });

describe("setUpDevice", () => {
  test("on an empty record it creates, registers and stocks the device", async () => {
    const result = await setUpDevice(vault, user.userId, api);
    const saved = await vault.read();
    const me = await local.service.call<{ deviceId: string }>("GET", "/v1/devices/me", undefined, user.accessToken);
    expect(result).toEqual({ deviceId: me.deviceId, keyPackagesLeft: 100 });
    expect(saved.deviceId).toBe(me.deviceId);
    expect(saved.deviceState).not.toBeNull();
    expect(saved.lastResortUploaded).toBe(true);
    expect(uploads()).toEqual([{ keyPackages: expect.any(Array), lastResort: expect.any(String) }]);
    expect(uploads()[0]!.keyPackages).toHaveLength(100);
    expect(await count()).toBe(100);
  });

  test.each<[string, number, boolean, { packages: number; lastResort: boolean } | null, number]>([
    ["49 left: 100 more", 49, true, { packages: 100, lastResort: false }, 149],
    ["50 left with the flag: nothing", 50, true, null, 50],
    ["50 left without the flag: an empty list with a last-resort package", 50, false, { packages: 0, lastResort: true }, 50],
  ])("%s", async (_, left, flag, upload, after) => {
    await setUpDevice(vault, user.userId, api);
    await claim(100 - left);
    await change(vault, { lastResortUploaded: flag });
    local.service.sent.length = 0;
    expect((await setUpDevice(vault, user.userId, api)).keyPackagesLeft).toBe(after);
    expect(uploads().map((body) => ({ packages: body.keyPackages.length, lastResort: body.lastResort !== undefined }))).toEqual(
      upload ? [upload] : [],
    );
    expect((await vault.read()).lastResortUploaded).toBe(true);
    expect(local.service.sent.map((request) => `${request.method} ${request.path}`)).toContain("GET /v1/devices/me");
  });

  test("a persona's device, with 2 left, uploads 10 and leaves the main record alone", async () => {
    await local.service.account("bob");
    const { id: personaId } = await local.service.call<{ id: string }>("POST", "/v1/anonymous", { username: "bob" }, user.accessToken);
    const persona = new PersonaVault(personaId, vault);
    const personaApi = createApiClient("https://api.invalid", personaId);
    expect((await setUpDevice(persona, personaId, personaApi, 10, 3)).keyPackagesLeft).toBe(10);
    await claim(8, personaId);
    expect((await setUpDevice(persona, personaId, personaApi, 10, 3)).keyPackagesLeft).toBe(12);
    expect(uploads().map((body) => body.keyPackages.length)).toEqual([10, 10]);

    const devicesOf = async (id: string) =>
      (await local.service.call<{ devices: unknown[] }>("GET", `/v1/devices/of/${id}`, undefined, user.accessToken)).devices;
    expect(await devicesOf(personaId)).toHaveLength(1);
    expect(await devicesOf(user.userId)).toEqual([]);
    const main = await vault.read();
    expect(main.deviceState).toBeNull();
    expect(main.deviceId).toBeNull();
    expect((await persona.read()).deviceId).toEqual(expect.any(String));
  });

  test.each<[string, (contents: VaultContents) => Promise<void>]>([
    ["the service answers another deviceId", () => change(vault, { deviceId: "another-device" })],
    [
      "the session has no device",
      async () => {
        const other = await local.service.call<{ accessToken: string }>("POST", "/test/sessions", { userId: user.userId });
        await storeSession({ accessToken: other.accessToken });
      },
    ],
    ["the session holds other keys", () => change(vault, { deviceId: null, deviceState: null })],
  ])("DeviceKeysLost when %s", async (_, after) => {
    await setUpDevice(vault, user.userId, api);
    await after(await vault.read());
    const attempt = setUpDevice(vault, user.userId, api);
    await expect(attempt).rejects.toBeInstanceOf(DeviceKeysLost);
    await expect(attempt).rejects.toThrow("This device\u2019s keys are missing. Log in again.");
  });

  test("an upload answered 503 keeps the new packages in the state and the flag false; the next set-up uploads new ones", async () => {
    await setUpDevice(vault, user.userId, api);
    await claim(51);
    await change(vault, { lastResortUploaded: false });
    const before = (await vault.read()).deviceState!.length;
    await local.service.call("POST", "/test/faults", { path: "/v1/devices/key-packages", method: "POST", status: 503, code: "unavailable" });
    local.service.sent.length = 0;
    await expect(setUpDevice(vault, user.userId, api)).rejects.toMatchObject({ status: 503, code: "unavailable" });
    await expect(setUpDevice(vault, user.userId, api)).resolves.toMatchObject({ keyPackagesLeft: 149 });
    const saved = await vault.read();
    expect(saved.lastResortUploaded).toBe(true);
    expect(saved.deviceState!.length).toBeGreaterThan(before);
    const [failed, retried] = uploads();
    expect(failed!.keyPackages).toHaveLength(100);
    expect(retried!.keyPackages).toHaveLength(100);
    expect(retried!.lastResort).toBeDefined();
    expect(retried!.lastResort).not.toBe(failed!.lastResort);
    expect(retried!.keyPackages.some((keyPackage) => failed!.keyPackages.includes(keyPackage))).toBe(false);
  });

  test("other service failures pass through unchanged", async () => {
    await local.service.call("POST", "/test/faults", { path: "/v1/devices", method: "POST", status: 500, code: "internal" });
    const attempt = setUpDevice(vault, user.userId, api);
    await expect(attempt).rejects.toBeInstanceOf(ApiError);
    await expect(attempt).rejects.toMatchObject({ code: "internal" });
    expect((await vault.read()).deviceId).toBeNull();
  });
});
