// Every use of a device: restored from the vault for the one operation and freed after it. A use
// that may change the device is serialised under the vault's write lock and saved back, also after
// a failure; a read-only use saves nothing. A run of steps shares one restore and one write-back
// between operations that follow each other, and gives the lock up as soon as another use waits.
import { vault, vaultLockWanted, withVaultLock, type VaultContents } from "../vault";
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

/** One device operation of a run, on the run's device and contents, for one of its items. */
export type DeviceStep<T, R> = (
  device: CoreDevice,
  contents: VaultContents,
  item: T,
) => Promise<DeviceOperationResult<R>> | DeviceOperationResult<R>;

/** The results of the steps whose changes were written, in order, and the failure that ended the run early. */
export type DeviceStepsOutcome<R> = { results: R[]; failed: false } | { results: R[]; failed: true; failure: unknown };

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
  const outcome = await withDeviceSteps([operation], (device, contents, run) => run(device, contents), target);
  if (outcome.failed) throw outcome.failure;
  return outcome.results[0]!;
}

/** How often a run asks whether another use of the vault waits for the lock, after its first step. */
const LOCK_QUERY_INTERVAL_MS = 4;

/**
 * Runs the step for the items in order, each as its own `withDevice` would, but with one restore
 * and one write-back for all: after the last item, or once another use of the vault waits for the
 * lock (asked after the first item and then every few milliseconds; the items left are not run,
 * so `results` is shorter). A failing step ends the run: its device and record changes are written
 * with the `inboxSeq` the item before left. An aborted step ends it with nothing of the run
 * written, so the items before it count as not run either. A failing write-back is answered as a
 * failure of the last item: the state is written once more with the `inboxSeq` the item before it
 * left. The failure is answered, not thrown, beside the results of the items written (none when
 * no write succeeds). A vault read or a device restore that fails rejects the run, with nothing run.
 */
export async function withDeviceSteps<T, R>(
  items: readonly T[],
  step: DeviceStep<T, R>,
  target: DeviceVault = vault,
): Promise<DeviceStepsOutcome<R>> {
  await loadCore();
  return withVaultLock(async () => {
    const contents = await target.read();
    const device = CoreDevice.restore(savedState(contents));
    const results: R[] = [];
    let lastSeq = contents.inboxSeq;
    let askedAt = Number.NEGATIVE_INFINITY;
    try {
      for (const [at, item] of items.entries()) {
        lastSeq = contents.inboxSeq;
        try {
          const outcome = await step(device, contents, item);
          contents.inboxSeq = outcome.inboxSeq ?? lastSeq;
          results.push(outcome.result);
        } catch (failure) {
          if (failure instanceof DeviceOperationAborted) return { results: [], failed: true, failure };
          contents.inboxSeq = lastSeq;
          const saved = await saveAfterFailure(target, contents, device);
          return { results: saved ? results : [], failed: true, failure };
        }
        if (at === items.length - 1) break;
        if (performance.now() - askedAt >= LOCK_QUERY_INTERVAL_MS) {
          askedAt = performance.now();
          if (await vaultLockWanted()) break;
        }
      }
      contents.deviceState = device.exportState();
      try {
        await target.write(contents);
      } catch (failure) {
        contents.inboxSeq = lastSeq;
        const saved = await saveAfterFailure(target, contents, device);
        return { results: saved ? results.slice(0, -1) : [], failed: true, failure };
      }
      return { results, failed: false };
    } finally {
      device.free();
    }
  });
}

/** Keeps what the device did before the failure; the failure, not this write's, is what the caller sees. */
async function saveAfterFailure(target: DeviceVault, contents: VaultContents, device: CoreDevice): Promise<boolean> {
  try {
    contents.deviceState = device.exportState();
    await target.write(contents);
    return true;
  } catch {
    return false;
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
