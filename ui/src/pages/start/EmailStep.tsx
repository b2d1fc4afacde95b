import { brand } from "../../api/origins";
import { translate } from "../../i18n";
import { Button, LogoMark, TextField } from "../../kit";
import { StepHeader } from "../../signin/StepHeader";
import { ErrorLine } from "./ErrorLine";
import type { SignInFlow } from "./useSignInFlow";

export function EmailStep({ flow }: { flow: SignInFlow }) {
  const { state, setEmail, actions } = flow;
  return (
    <form
      className="tw-signin-step"
      onSubmit={(event) => {
        event.preventDefault();
        actions.submitEmail(state.email);
      }}
    >
      <StepHeader onBack={actions.goQr} backLabel={translate("Log in with a QR code")} />
      <LogoMark size={56} />
      <h1 className="tw-signin-title">{translate("Sign in to {name}", { name: brand.name })}</h1>
      <p className="tw-card-text">{translate("Enter your email and we’ll send you a 6-digit code.")}</p>
      <TextField
        label={translate("Email")}
        type="email"
        name="email"
        autoComplete="email"
        required
        autoFocus
        value={state.email}
        onChange={(event) => setEmail(event.target.value)}
      />
      <ErrorLine text={state.error} />
      <Button variant="primary" type="submit" block disabled={state.busy !== null}>
        {state.busy ?? translate("Continue")}
      </Button>
    </form>
  );
}
