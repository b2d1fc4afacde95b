// The signature keys of each user's registered devices, as the service lists them, with the time
// they were fetched.
import { base64url } from "../codec/base64";
import type { Identity } from "./identities";
import { call } from "./requests";

/** Keys older than this are fetched again before an inbox page is processed. */
export const DEVICE_KEYS_MAX_AGE = 30_000;

export interface RegisteredDevice {
  userId: string;
  deviceId: string;
  key: Uint8Array;
}

const registeredKeys = new Map<string, { keys: Uint8Array[]; fetchedAt: number }>();

export function bytesEqual(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, at) => byte === b[at]);
}

/** GET "/v1/devices/of/{userId}": stores the user's keys, and answers the devices with both id and key. */
export async function fetchDevicesOf(identity: Identity, userId: string): Promise<RegisteredDevice[]> {
  const { devices } = await call(identity, (api) => api.GET("/v1/devices/of/{userId}", { params: { path: { userId } } }));
  const listed = Array.isArray(devices) ? devices : [];
  const keys: Uint8Array[] = [];
  const registered: RegisteredDevice[] = [];
  for (const device of listed) {
    const key = typeof device.signatureKey === "string" && device.signatureKey !== "" ? base64url.decode(device.signatureKey) : null;
    if (key) keys.push(key);
    if (key && typeof device.deviceId === "string" && device.deviceId !== "") {
      registered.push({ userId, deviceId: device.deviceId, key });
    }
  }
  registeredKeys.set(userId, { keys, fetchedAt: Date.now() });
  return registered;
}

export const holdsKey = (userId: string, key: Uint8Array) =>
  registeredKeys.get(userId)?.keys.some((held) => bytesEqual(held, key)) ?? false;

/** True when the key is one of the user's registered keys, after one refresh of them when it is not. */
export async function isRegisteredKey(userId: string, key: Uint8Array, identity: Identity): Promise<boolean> {
  if (key.length === 0) return false;
  if (holdsKey(userId, key)) return true;
  await fetchDevicesOf(identity, userId).catch(() => undefined);
  return holdsKey(userId, key);
}

/** Whether the user's keys are missing or older than `DEVICE_KEYS_MAX_AGE`. */
export function keysAreStale(userId: string, now: number = Date.now()): boolean {
  const held = registeredKeys.get(userId);
  return !held || now - held.fetchedAt > DEVICE_KEYS_MAX_AGE;
}

export function forgetRegisteredKeys(): void {
  registeredKeys.clear();
}
