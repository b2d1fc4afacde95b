import { useState } from "react";
import { translate } from "../../i18n";
import { Button, Icon, TextField } from "../../kit";
import { StepHeader } from "../../signin/StepHeader";
import { ErrorLine } from "./ErrorLine";
import type { SignInFlow } from "./useSignInFlow";

export function TotpStep({ flow }: { flow: SignInFlow }) {
  const { state, actions } = flow;
  const [code, setCode] = useState("");
  return (
    <form
      className="tw-signin-step"
      onSubmit={(event) => {
        event.preventDefault();
        if (state.busy === null) actions.submitTotp(code);
      }}
    >
      <StepHeader onBack={actions.goEmail} />
      <span className="tw-signin-badge">
        <Icon name="shieldCheck" size={28} />
      </span>
      <h1 className="tw-signin-title">{translate("Authenticator code")}</h1>
      <p className="tw-card-text">{translate("Open your authenticator app and enter the 6-digit code, or use one of your backup codes.")}</p>
      <TextField
        label={translate("Code")}
        autoComplete="one-time-code"
        required
        mono
        autoFocus
        value={code}
        onChange={(event) => setCode(event.target.value)}
      />
      <ErrorLine text={state.error} />
      <Button variant="primary" type="submit" block disabled={state.busy !== null}>
        {state.busy ?? translate("Continue")}
      </Button>
    </form>
  );
}
