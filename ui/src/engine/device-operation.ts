// One device operation of an identity: `withDevice` on its vault view.
import { withDevice, type CoreDevice } from "../core";
import type { VaultContents } from "../vault";
import type { Identity } from "./identities";

export function onDevice<R>(
  identity: Identity,
  operation: (device: CoreDevice, contents: VaultContents) => Promise<R> | R,
): Promise<R> {
  return withDevice(async (device, contents) => ({ result: await operation(device, contents) }), identity.vault);
}
