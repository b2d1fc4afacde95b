// The two refusals of files: before an upload (`NotAllowed`) and of a downloaded file (`BadFile`).
import { translate } from "../i18n";

/** A file refused before upload; the message is the reason shown. */
export class NotAllowed extends Error {
  override readonly name = "NotAllowed";
}

/** A downloaded file that fails a check. */
export class BadFile extends Error {
  override readonly name = "BadFile";

  constructor(message?: string) {
    super(message ?? translate("This file is damaged or not what it claims to be."));
  }
}
