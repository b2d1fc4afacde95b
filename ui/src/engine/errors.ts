// The engine's own failures that the views show.
import { translate } from "../i18n";

/** The chat lists other devices but not this one, and joining was not possible. */
export class NotInChatYet extends Error {
  override readonly name = "NotInChatYet";

  constructor() {
    super(translate("This device hasn’t been added to this chat yet."));
  }
}

/** A member key of the chat's group is not a registered device of the chat's users. */
export class UnknownDevice extends Error {
  override readonly name = "UnknownDevice";

  constructor() {
    super(translate("An unknown device is in this chat, so nothing was sent. Try again in a moment."));
  }
}

export const MESSAGING_NOT_STARTED = "messaging not started";
export const PERSONA_NOT_STARTED = "anonymous profile not started";
export const FOREIGN_JOIN_DETAILS = "join details hold a device not registered to this chat’s members";
export const KEY_PACKAGE_REFUSED = "key package refused: it does not match the device it was claimed for";
export const WELCOME_FOR_ANOTHER_CHAT = "welcome for another chat";
export const INBOX_ITEM_SKIPPED = "inbox item skipped:";
export const NOT_FOR_THIS_CHAT = "not a message for this chat";
export const FOREIGN_SENDER = "message from a device not registered to its sender";
/** Said of a plaintext that is not JSON: the parser's own text may quote it. */
export const NOT_JSON = "message: not JSON";
