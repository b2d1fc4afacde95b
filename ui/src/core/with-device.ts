// Every use of a device: restored from the vault for the one operation and freed after it. A use
// that may change the device is serialised under the vault's write lock and saved back, also after
// a failure; a read-only use saves nothing.
import { vault, withVaultLock, type VaultContents } from "../vault";
import { CoreDevice } from "./core-device";
import { savedState, type DeviceVault } from "./device-vault";
import { loadCore } from "./load-core";

export interface DeviceOperationResult<R> {
  result: R;
  /** The inbox position reached; saved only when the operation succeeds. */
  inboxSeq?: number;
}

export type DeviceOperation<R> = (
  device: CoreDevice,
  contents: VaultContents,
) => Promise<DeviceOperationResult<R>> | DeviceOperationResult<R>;

/** Thrown by an operation whose changes must not be kept: nothing is written back. */
export class DeviceOperationAborted extends Error {
  override readonly name = "DeviceOperationAborted";
}

/**
 * Runs the operation on the restored device holding the vault's write lock from the read to the
 * write-back. The contents handed to it are written back with the exported device state after a
 * success and after a failure alike; `inboxSeq` moves only with a success.
 */
export async function withDevice<R>(operation: DeviceOperation<R>, target: DeviceVault = vault): Promise<R> {
  await loadCore();
  return withVaultLock(async () => {
    const contents = await target.read();
    const device = CoreDevice.restore(savedState(contents));
    const inboxSeq = contents.inboxSeq;
    try {
      const outcome = await operation(device, contents);
      contents.deviceState = device.exportState();
      contents.inboxSeq = outcome.inboxSeq ?? inboxSeq;
      await target.write(contents);
      return outcome.result;
    } catch (failure) {
      if (failure instanceof DeviceOperationAborted) throw failure;
      contents.inboxSeq = inboxSeq;
      await saveAfterFailure(target, contents, device);
      throw failure;
    } finally {
      device.free();
    }
  });
}

/** Keeps what the device did before the failure; the failure, not this write's, is what the caller sees. */
async function saveAfterFailure(target: DeviceVault, contents: VaultContents, device: CoreDevice): Promise<void> {
  try {
    contents.deviceState = device.exportState();
    await target.write(contents);
  } catch {
    // reported through the operation's own failure
  }
}

/** Calls a reading operation on the restored device, without the lock, and saves nothing. */
export async function withDeviceReadOnly<R>(operation: (device: CoreDevice) => R, target: DeviceVault = vault): Promise<R> {
  await loadCore();
  const contents = await target.read();
  const device = CoreDevice.restore(savedState(contents));
  try {
    return operation(device);
  } finally {
    device.free();
  }
}
