import { useState } from "react";
import { brand } from "../../api/origins";
import { translate } from "../../i18n";
import { Button, Icon, TextField } from "../../kit";
import { StepHeader } from "../../signin/StepHeader";
import { cleanUsername, isValidUsername } from "../../signin/username";
import { ErrorLine } from "./ErrorLine";
import type { SignInFlow } from "./useSignInFlow";

function hintOf(typed: string, valid: boolean) {
  if (typed.trim() === "") return translate("3–32 letters, numbers or underscores.");
  if (!valid) return translate("Use 3–32 letters, numbers or underscores.");
  return (
    <span className="tw-signin-good">
      <Icon name="check" size={14} />
      {translate("Looks good")}
    </span>
  );
}

export function UsernameStep({ flow }: { flow: SignInFlow }) {
  const { state, actions } = flow;
  const [typed, setTyped] = useState("");
  const name = cleanUsername(typed);
  const valid = isValidUsername(name);
  return (
    <form
      className="tw-signin-step"
      onSubmit={(event) => {
        event.preventDefault();
        if (valid && state.busy === null) actions.chooseName(name);
      }}
    >
      <StepHeader onBack={actions.goEmail} step={2} />
      <span className="tw-signin-badge">
        <Icon name="user" size={28} />
      </span>
      <h1 className="tw-signin-title">{translate("Choose a username")}</h1>
      <p className="tw-card-text">{translate("This is how people find you.")}</p>
      <TextField
        label={translate("Username")}
        prefix="@"
        autoComplete="username"
        required
        minLength={3}
        maxLength={33}
        pattern="@?[A-Za-z0-9_]{3,32}"
        spellCheck={false}
        autoCapitalize="none"
        autoCorrect="off"
        autoFocus
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        hint={hintOf(typed, valid)}
      />
      <p className="tw-signin-link" aria-label={translate("Your link")}>
        <bdi>
          {brand.domain}/@<strong>{name === "" ? translate("username") : name}</strong>
        </bdi>
      </p>
      <ErrorLine text={state.error} />
      <Button variant="primary" type="submit" block disabled={state.busy !== null || !valid}>
        {state.busy ?? translate("Continue")}
      </Button>
    </form>
  );
}
