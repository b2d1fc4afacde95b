// The shapes of the group methods' results.
import { readNumber } from "./abi";

const decoder = new TextDecoder();

/** What `addMembers` returns: the pending commit to send and the Welcome for the new members. */
export interface AddedMembers {
  commit: Uint8Array;
  welcome: Uint8Array;
}

/** What `process` returns, by the content of the message. */
export type ProcessResult =
  | {
      kind: "application";
      groupId: Uint8Array;
      plaintext: Uint8Array;
      /** The sender's identity. */
      sender: Uint8Array;
      /** The sender's signature key; empty when the sender is not in the group's current tree. */
      senderKey: Uint8Array;
    }
  | { kind: "commit"; groupId: Uint8Array; epoch: number }
  | { kind: "proposal"; groupId: Uint8Array };

/** A member as [identity, signature key]. */
export type MemberKey = [identity: Uint8Array, signatureKey: Uint8Array];

/** Reads the module's process payload: kind, groupId, plaintext, sender, senderKey, epoch. */
export function processResultOf(items: Uint8Array[]): ProcessResult {
  const [kind, groupId, plaintext, sender, senderKey, epoch] = items as [
    Uint8Array,
    Uint8Array,
    Uint8Array,
    Uint8Array,
    Uint8Array,
    Uint8Array,
  ];
  switch (decoder.decode(kind)) {
    case "application":
      return { kind: "application", groupId, plaintext, sender, senderKey };
    case "commit":
      return { kind: "commit", groupId, epoch: readNumber(epoch) };
    default:
      return { kind: "proposal", groupId };
  }
}
