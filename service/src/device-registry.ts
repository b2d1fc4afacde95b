// The registered devices and their key packages. A device belongs to one session and one identity
// (a user id, or a persona id); it lives as long as its session.
import { randomUUID } from "node:crypto";

export interface Device {
  id: string;
  sessionId: string;
  identity: string;
  signatureKey: Buffer;
  credential: Buffer;
  /** Ordinary key packages, oldest first; each is handed out once. */
  keyPackages: Buffer[];
  /** Handed out when no ordinary package is left, and kept. */
  lastResort?: Buffer;
}

export interface ClaimedKeyPackage {
  deviceId: string;
  keyPackage: Buffer;
}

export type Registration = { device: Device } | { keysDiffer: true };

export class DeviceRegistry {
  /** By id, in registration order. */
  private readonly devices = new Map<string, Device>();

  clear(): void {
    this.devices.clear();
  }

  /** Registers the session's device of the identity; the same keys again give the same device. */
  register(sessionId: string, identity: string, signatureKey: Buffer, credential: Buffer): Registration {
    const held = this.deviceOf(sessionId, identity);
    if (held) {
      return held.signatureKey.equals(signatureKey) && held.credential.equals(credential)
        ? { device: held }
        : { keysDiffer: true };
    }
    const device: Device = { id: randomUUID(), sessionId, identity, signatureKey, credential, keyPackages: [] };
    this.devices.set(device.id, device);
    return { device };
  }

  /** The session's device of the identity. */
  deviceOf(sessionId: string, identity: string): Device | undefined {
    for (const device of this.devices.values()) {
      if (device.sessionId === sessionId && device.identity === identity) return device;
    }
    return undefined;
  }

  device(deviceId: string): Device | undefined {
    return this.devices.get(deviceId);
  }

  /** The identity's devices, in registration order. */
  devicesOf(identity: string): Device[] {
    return [...this.devices.values()].filter((device) => device.identity === identity);
  }

  /** Whether the key is the signature key of a registered device of the identity. */
  isLiveDevice(identity: string, signatureKey: Uint8Array): boolean {
    return this.devicesOf(identity).some((device) => device.signatureKey.equals(signatureKey));
  }

  /** Adds ordinary packages and, when given, replaces the last-resort package; returns the ordinary count. */
  addKeyPackages(device: Device, keyPackages: Buffer[], lastResort?: Buffer): number {
    device.keyPackages.push(...keyPackages);
    if (lastResort) device.lastResort = lastResort;
    return device.keyPackages.length;
  }

  /** One package of each device of the identity but `exceptDeviceId`: the oldest ordinary one, else the last resort. */
  claim(identity: string, exceptDeviceId?: string): ClaimedKeyPackage[] {
    const claimed: ClaimedKeyPackage[] = [];
    for (const device of this.devicesOf(identity)) {
      if (device.id === exceptDeviceId) continue;
      const keyPackage = device.keyPackages.shift() ?? device.lastResort;
      if (keyPackage) claimed.push({ deviceId: device.id, keyPackage });
    }
    return claimed;
  }

  remove(deviceId: string): boolean {
    return this.devices.delete(deviceId);
  }

  /** Removes the session's devices with their packages (the session has ended). */
  removeSession(sessionId: string): void {
    for (const [id, device] of this.devices) {
      if (device.sessionId === sessionId) this.devices.delete(id);
    }
  }
}
