import { translate } from "../i18n";
import { Icon } from "../kit";
import "./account-security.css";

/** The note under every field that asks for a code sent by e-mail. */
export function SpamHint() {
  return (
    <p className="tw-spam-hint" role="note">
      <Icon name="mail" size={16} />
      <span>{translate("Not in your inbox? Check your spam or junk folder, and mark it as not spam.")}</span>
    </p>
  );
}
