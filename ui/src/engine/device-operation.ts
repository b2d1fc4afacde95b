// One device operation of an identity: `withDevice` on its vault view, which also writes the
// removal of the archive entries the service took meanwhile.
import { withDevice, type CoreDevice } from "../core";
import type { VaultContents } from "../vault";
import { dropUploaded } from "./archive-queue";
import type { Identity } from "./identities";

export function onDevice<R>(
  identity: Identity,
  operation: (device: CoreDevice, contents: VaultContents) => Promise<R> | R,
): Promise<R> {
  return withDevice(async (device, contents) => {
    dropUploaded(identity, contents);
    return { result: await operation(device, contents) };
  }, identity.vault);
}
