// "/v1/devices/...": the caller's device, its key packages, and the devices and packages of others.
import { authenticate, identityOf } from "../auth.ts";
import { bytesField } from "../body-fields.ts";
import type { Device } from "../device-registry.ts";
import { badRequest, objectBody, ok, ServiceError, type Request, type Router } from "../http.ts";
import type { Store } from "../store.ts";

export const MAX_KEY_PACKAGE_BYTES = 16 * 1024;
export const MAX_KEY_PACKAGES_PER_UPLOAD = 100;
export const MAX_KEY_PACKAGES_HELD = 200;
const SIGNATURE_KEY_BYTES = 32;
const MAX_IDENTITY_CHARS = 64;
const BASIC_CREDENTIAL = 1;

const notRegistered = () =>
  new ServiceError(404, "device_not_registered", "This device is not registered.");
const keysDiffer = () =>
  new ServiceError(409, "device_keys_differ", "This session already has a device with other keys.");

/** The identity of an encoded MLS basic credential (u16 type, then a minimal-length varint vector). */
export function basicCredentialIdentity(credential: Buffer): string | undefined {
  if (credential.length < 3 || credential.readUInt16BE(0) !== BASIC_CREDENTIAL) return undefined;
  const prefix = credential[2]! >> 6;
  const header = 2 + (1 << prefix);
  if (prefix === 3 || credential.length < header) return undefined;
  let length = credential[2]! & 0x3f;
  for (let at = 3; at < header; at++) length = length * 256 + credential[at]!;
  const minimal = prefix === 0 || length >= (prefix === 1 ? 64 : 16384);
  if (!minimal || credential.length !== header + length) return undefined;
  return credential.subarray(header).toString("utf8");
}

function keyPackagesOf(body: Record<string, unknown>): Buffer[] {
  const list = body.keyPackages;
  if (!Array.isArray(list)) throw badRequest("keyPackages must be a list.");
  if (list.length > MAX_KEY_PACKAGES_PER_UPLOAD) {
    throw badRequest(`At most ${MAX_KEY_PACKAGES_PER_UPLOAD} key packages may be sent at once.`);
  }
  return list.map((item) => keyPackageOf(item, "keyPackages"));
}

function keyPackageOf(value: unknown, name: string): Buffer {
  const bytes = bytesField(value, name);
  if (bytes.length > MAX_KEY_PACKAGE_BYTES) throw badRequest(`A key package in ${name} is over 16 KiB.`);
  return bytes;
}

function identityField(value: unknown): string {
  if (typeof value !== "string" || value === "" || value.length > MAX_IDENTITY_CHARS) throw badRequest("userId must be a user id.");
  return value;
}

export function addDeviceRoutes(router: Router, store: Store): void {
  const registry = store.devices;

  /** The caller's identity and, when it has one, its device. */
  const callerOf = (request: Request) => {
    const caller = authenticate(request, store);
    const identity = identityOf(caller);
    return { caller, identity, device: registry.deviceOf(caller.session.id, identity) };
  };
  const ownDevice = (request: Request): Device => {
    const { device } = callerOf(request);
    if (!device) throw notRegistered();
    return device;
  };

  router.add("POST", "/v1/devices", (request) => {
    const { caller, identity } = callerOf(request);
    const body = objectBody(request);
    const signatureKey = bytesField(body.signatureKey, "signatureKey");
    if (signatureKey.length !== SIGNATURE_KEY_BYTES) throw badRequest("signatureKey must be 32 bytes.");
    const credential = bytesField(body.credential, "credential");
    if (basicCredentialIdentity(credential) !== identity) {
      throw badRequest("credential must be the basic credential of your own id.");
    }
    const registration = registry.register(caller.session.id, identity, signatureKey, credential);
    if ("keysDiffer" in registration) throw keysDiffer();
    return ok({ deviceId: registration.device.id });
  });

  router.add("GET", "/v1/devices/me", (request) => ok({ deviceId: ownDevice(request).id }));

  router.add("GET", "/v1/devices/key-packages/count", (request) =>
    ok({ remaining: ownDevice(request).keyPackages.length }),
  );

  router.add("POST", "/v1/devices/key-packages", (request) => {
    const device = ownDevice(request);
    const body = objectBody(request);
    const keyPackages = keyPackagesOf(body);
    const lastResort = body.lastResort === undefined ? undefined : keyPackageOf(body.lastResort, "lastResort");
    if (device.keyPackages.length + keyPackages.length > MAX_KEY_PACKAGES_HELD) {
      throw badRequest(`A device holds at most ${MAX_KEY_PACKAGES_HELD} key packages.`);
    }
    return ok({ remaining: registry.addKeyPackages(device, keyPackages, lastResort) });
  });

  router.add("GET", "/v1/devices/of/{userId}", (request) => {
    authenticate(request, store);
    const devices = registry.devicesOf(identityField(request.params.userId));
    return ok({
      devices: devices.map((device) => ({ deviceId: device.id, signatureKey: device.signatureKey.toString("base64url") })),
    });
  });

  router.add("POST", "/v1/devices/claim", (request) => {
    const { device } = callerOf(request);
    const identity = identityField(objectBody(request).userId);
    const claimed = registry.claim(identity, device?.id);
    return ok({
      devices: claimed.map(({ deviceId, keyPackage }) => ({ deviceId, keyPackage: keyPackage.toString("base64url") })),
    });
  });
}
