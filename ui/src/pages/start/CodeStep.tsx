import { useEffect, useRef } from "react";
import { SpamHint } from "../../account-security/SpamHint";
import { translate } from "../../i18n";
import { Button, CodeInput, Icon } from "../../kit";
import { approvalStatus } from "../../signin/requests";
import { StepHeader } from "../../signin/StepHeader";
import { STOP_POLLING, usePoll } from "../../timing/usePoll";
import { ErrorLine } from "./ErrorLine";
import { APPROVAL_POLL } from "./QrStep";
import type { SignInFlow } from "./useSignInFlow";

/** "We sent it to {email}…" with the address in bold, isolated for direction. */
function SentTo({ email }: { email: string }) {
  const text = translate("We sent it to {email}. Signed in on another device? Then it’s in Velmor there.");
  const [before, after = ""] = text.split("{email}");
  return (
    <p className="tw-card-text">
      {before}
      <bdi>
        <strong>{email}</strong>
      </bdi>
      {after}
    </p>
  );
}

export function CodeStep({ flow }: { flow: SignInFlow }) {
  const { state, actions } = flow;
  const form = useRef<HTMLFormElement>(null);
  const busy = state.busy !== null;

  const counting = state.resend > 0;
  useEffect(() => {
    if (!counting) return;
    const timer = setInterval(actions.tick, 1000);
    return () => clearInterval(timer);
  }, [counting]);

  usePoll(
    !state.sentByEmail && state.flowId !== "" && state.number > 0,
    APPROVAL_POLL,
    async () => {
      const answer = await approvalStatus(state.flowId);
      if (answer.status === "waiting") return undefined;
      if (answer.status === "denied") actions.approvalDenied();
      else actions.approved(answer.next, answer.flowId ?? "");
      return STOP_POLLING;
    },
    state.flowId,
  );

  return (
    <form
      ref={form}
      className="tw-signin-step"
      onSubmit={(event) => {
        event.preventDefault();
        actions.submitCode(String(new FormData(event.currentTarget).get("code") ?? ""));
      }}
    >
      <StepHeader onBack={actions.goEmail} backLabel={translate("Use a different email")} />
      <span className="tw-signin-badge">
        <Icon name="mail" size={28} />
      </span>
      <h1 className="tw-signin-title">{translate("Enter the 6-digit code")}</h1>
      <SentTo email={state.email} />
      {state.number > 0 && !state.sentByEmail && (
        <div className="tw-signin-approve" role="note" aria-label={translate("Approve on your other device")}>
          <p>{translate("Or type this number on a device where you’re logged in:")}</p>
          <p className="tw-signin-number" aria-label={translate("Number")}>
            {state.number}
          </p>
        </div>
      )}
      <CodeInput
        label={translate("Code")}
        name="code"
        autoFocus
        invalid={state.error !== null}
        resetKey={state.codeReset}
        onComplete={() => form.current?.requestSubmit()}
      />
      <ErrorLine text={state.error} />
      <Button variant="primary" type="submit" block disabled={busy}>
        {state.busy ?? translate("Continue")}
      </Button>
      {state.newCodeNote && <p className="tw-signin-note" role="status">{translate("A new code is on its way. Only the newest one works.")}</p>}
      {state.resend > 0 ? (
        <p className="tw-signin-note">{translate("You can ask for a new code in {n} s.", { n: state.resend })}</p>
      ) : (
        <Button variant="ghost" block disabled={busy} onClick={actions.resendCode}>
          {translate("Resend code")}
        </Button>
      )}
      {state.sentByEmail ? (
        <p className="tw-signin-note">{translate("Sent to {email}. Only the newest code works.", { email: state.email })}</p>
      ) : (
        <Button variant="ghost" block disabled={busy} onClick={actions.sendByEmail}>
          {translate("Send it by email instead")}
        </Button>
      )}
      <SpamHint />
    </form>
  );
}
