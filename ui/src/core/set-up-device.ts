// Sets an identity's device up: creates or restores it, registers it with the service or checks that
// the service still knows it, and keeps enough key packages uploaded.
import { ApiError } from "../api/api-error";
import { apiClient, type ApiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { withSession } from "../session/with-session";
import type { VaultContents } from "../vault";
import { CoreDevice } from "./core-device";
import { DeviceKeysLost } from "./device-keys-lost";
import type { DeviceVault } from "./device-vault";
import { KEY_PACKAGE_BATCH, KEY_PACKAGE_CEILING, KEY_PACKAGE_LOW } from "./key-packages";
import { loadCore } from "./load-core";

export interface DeviceSetUp {
  deviceId: string;
  keyPackagesLeft: number;
}

// The core makes at most this many key packages per call.
const PACKAGES_PER_CALL = 100;

/** `DeviceKeysLost` in place of an `ApiError` of `code`; other failures pass through. */
async function keysLostOn<T>(code: string, call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    if (error instanceof ApiError && error.code === code) throw new DeviceKeysLost();
    throw error;
  }
}

/** Runs `use` on the device restored from the contents (empty bytes without a state fail as damaged). */
function usingDevice<T>(contents: VaultContents, use: (device: CoreDevice) => T): T {
  const device = CoreDevice.restore(contents.deviceState ?? new Uint8Array());
  try {
    return use(device);
  } finally {
    device.free();
  }
}

function makeKeyPackages(device: CoreDevice, count: number): Uint8Array[] {
  const made: Uint8Array[] = [];
  while (made.length < count) made.push(...device.keyPackages(Math.min(PACKAGES_PER_CALL, count - made.length)));
  return made;
}

export async function setUpDevice(
  target: DeviceVault,
  identity: string,
  api: ApiClient = apiClient(),
  batch: number = KEY_PACKAGE_BATCH,
  low: number = KEY_PACKAGE_LOW,
): Promise<DeviceSetUp> {
  await loadCore();
  const held = await target.update((contents) => {
    const device = contents.deviceState
      ? CoreDevice.restore(contents.deviceState)
      : CoreDevice.create(new TextEncoder().encode(identity));
    try {
      const next = contents.deviceState ? contents : { ...contents, deviceState: device.exportState() };
      const result = { deviceId: contents.deviceId, signatureKey: device.signatureKey(), credential: device.credential() };
      return { contents: next, result };
    } finally {
      device.free();
    }
  });

  let deviceId: string;
  if (typeof held.deviceId === "string") {
    deviceId = held.deviceId;
    const me = await keysLostOn("device_not_registered", () =>
      withSession(() => expectData(api.GET("/v1/devices/me"))),
    );
    if (me.deviceId !== deviceId) throw new DeviceKeysLost();
  } else {
    const body = { signatureKey: base64url.encode(held.signatureKey), credential: base64url.encode(held.credential) };
    const registered = await keysLostOn("device_keys_differ", () =>
      withSession(() => expectData(api.POST("/v1/devices", { body }))),
    );
    deviceId = registered.deviceId ?? "";
    await target.update((contents) => ({ contents: { ...contents, deviceId }, result: undefined }));
  }

  const count = await withSession(() => expectData(api.GET("/v1/devices/key-packages/count")));
  let left = count.remaining ?? 0;

  const { lastResortUploaded } = await target.read();
  const lowOnPackages = left < low;
  if (lowOnPackages || lastResortUploaded !== true) {
    const made = await target.update((contents) =>
      usingDevice(contents, (device) => {
        const keyPackages = lowOnPackages ? makeKeyPackages(device, Math.max(0, Math.min(batch, KEY_PACKAGE_CEILING - left))) : [];
        const lastResort = lastResortUploaded === true ? undefined : device.lastResortKeyPackage();
        return { contents: { ...contents, deviceState: device.exportState() }, result: { keyPackages, lastResort } };
      }),
    );
    const body = {
      keyPackages: made.keyPackages.map((keyPackage) => base64url.encode(keyPackage)),
      ...(made.lastResort && { lastResort: base64url.encode(made.lastResort) }),
    };
    const uploaded = await withSession(() => expectData(api.POST("/v1/devices/key-packages", { body })));
    left = uploaded.remaining ?? left;
    if (made.lastResort) {
      await target.update((contents) => ({ contents: { ...contents, lastResortUploaded: true }, result: undefined }));
    }
  }
  return { deviceId, keyPackagesLeft: left };
}
