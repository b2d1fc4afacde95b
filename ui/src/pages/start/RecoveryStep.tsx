import { RecoveryKeyView } from "../../history-key/RecoveryKeyView";
import { translate } from "../../i18n";
import { Icon } from "../../kit";
import { StepHeader } from "../../signin/StepHeader";
import { ErrorLine } from "./ErrorLine";
import { openPage } from "./replace-page";
import type { SignInFlow } from "./useSignInFlow";

export function RecoveryStep({ flow }: { flow: SignInFlow }) {
  const { state } = flow;
  return (
    <div className="tw-signin-step">
      {state.signUp && <StepHeader step={4} />}
      <span className="tw-signin-badge">
        <Icon name="key" size={28} />
      </span>
      <h1 className="tw-signin-title">{translate("Your recovery key")}</h1>
      <p className="tw-card-text">{translate("Save it now. It opens your messages on a new device if no other device is at hand.")}</p>
      <RecoveryKeyView value={state.recoveryKey} action={translate("Continue")} busy={state.busy} onDone={() => openPage("/chats/")} />
      <ErrorLine text={state.error} />
    </div>
  );
}
