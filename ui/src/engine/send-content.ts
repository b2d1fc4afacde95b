// Sending one content to a chat inside a device operation, and the send of a whole operation: the
// member check first, the device state saved before the message leaves (so that no message key is
// used twice, even after a crash), the service's refusal at a closed epoch answered by draining the
// inbox and sending the same content once more.
import { ApiError } from "../api/api-error";
import { base64url } from "../codec/base64";
import type { CoreDevice } from "../core";
import type { VaultContents } from "../vault";
import { encodeContent, groupIdOf, type MessageContent, type MessageEntry } from "../message";
import { queueArchive, unqueueArchive } from "./archive-queue";
import type { Chat } from "./chat";
import { onDevice } from "./device-operation";
import { NotInChatYet } from "./errors";
import { identityOf } from "./identities";
import { processInbox } from "./inbox";
import { checkMemberDevices, retryAfterUnknownDevice } from "./member-check";
import { call } from "./requests";

export interface Outgoing {
  content: MessageContent;
  /** base64url SHA-256 of the delete token. */
  tokenHash: string;
  fileIds?: string[];
  quiet: boolean;
  /** The entry archived once the service took the message. */
  entry?: MessageEntry;
}

/** Whether the service is to send the content without a notification. */
export function isQuiet(content: MessageContent, loud = false): boolean {
  if (content.t === "text") return content.silent === true;
  if (content.t === "op") return !(loud && content.op.kind === "react" && content.op.on);
  return true;
}

function holdsGroup(device: CoreDevice, groupId: Uint8Array): boolean {
  try {
    device.epoch(groupId);
    return true;
  } catch {
    return false;
  }
}

/**
 * Inside a device operation on the chat identity's `contents`: checks the members, encrypts the
 * content, writes the record with the device state that used the message key, and only then hands
 * the message to the service.
 */
export async function sendContent(device: CoreDevice, contents: VaultContents, chat: Chat, outgoing: Outgoing): Promise<void> {
  const groupId = groupIdOf(chat.id);
  if (!holdsGroup(device, groupId)) throw new NotInChatYet();
  await checkMemberDevices(device, chat);
  const identity = identityOf(chat.as);
  const payload = base64url.encode(device.encrypt(groupId, encodeContent(outgoing.content)));
  contents.deviceState = device.exportState();
  await identity.vault.write(contents);
  const { fileIds = [] } = outgoing;
  await call(identity, (api) =>
    api.POST("/v1/messages/send", {
      body: {
        chatId: chat.id,
        messageId: outgoing.content.id,
        payload,
        deleteTokenHash: outgoing.tokenHash,
        ...(fileIds.length > 0 && { fileIds }),
        quiet: outgoing.quiet,
      },
    }),
  );
}

const isEpochConflict = (failure: unknown) =>
  failure instanceof ApiError && failure.status === 409 && failure.code === "epoch_conflict";

/**
 * One device operation sending the content with its entry queued for the archive (written with
 * the state before the request, taken off again when the send fails); refused at a closed epoch,
 * the inbox is drained and the same content sent once more in a new operation. Answers the history
 * key the sending operation read.
 */
export function sendInChat(chat: Chat, outgoing: Outgoing): Promise<Uint8Array | null> {
  const identity = identityOf(chat.as);
  const once = () =>
    onDevice(identity, async (device, contents) => {
      const queued = outgoing.entry ? await queueArchive(contents, [outgoing.entry]) : [];
      try {
        await sendContent(device, contents, chat, outgoing);
      } catch (failure) {
        unqueueArchive(contents, queued);
        throw failure;
      }
      return contents.historyKey;
    });
  return retryAfterUnknownDevice(chat, async () => {
    try {
      return await once();
    } catch (failure) {
      if (!isEpochConflict(failure)) throw failure;
      await processInbox().catch(() => undefined);
      return once();
    }
  });
}
