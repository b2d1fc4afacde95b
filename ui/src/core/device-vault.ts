// The vault a device operation works on: the main `vault` or a persona's view of it.
import type { VaultContents, VaultTransform } from "../vault";

export interface DeviceVault {
  read(): Promise<VaultContents>;
  write(contents: VaultContents): Promise<void>;
  update<R>(transform: VaultTransform<R>): Promise<R>;
}

export const DEVICE_NOT_SET_UP = "device not set up";

/** The saved device state, or the "device not set up" failure. */
export function savedState(contents: VaultContents): Uint8Array {
  if (!contents.deviceState) throw new Error(DEVICE_NOT_SET_UP);
  return contents.deviceState;
}
