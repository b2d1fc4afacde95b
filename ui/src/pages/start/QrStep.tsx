import { useEffect } from "react";
import { ApiError } from "../../api/api-error";
import { brand } from "../../api/origins";
import { translate } from "../../i18n";
import { Button, LogoMark, QrCode } from "../../kit";
import { signInErrorText } from "../../signin/error-text";
import { qrSignInStatus, refreshQrSignIn, startQrSignIn } from "../../signin/flows";
import { qrLoginCode, qrSignInLink } from "../../signin/qr-link";
import { STOP_POLLING, usePoll } from "../../timing/usePoll";
import { ErrorLine } from "./ErrorLine";
import type { SignInFlow } from "./useSignInFlow";

export const APPROVAL_POLL = 2000;
export const QR_REFRESH = 55_000;

export function QrStep({ flow, round, restart }: { flow: SignInFlow; round: number; restart: () => void }) {
  const { state, setQr, setError, actions } = flow;
  const { qr } = state;

  useEffect(() => {
    const control = new AbortController();
    let live = true;
    setQr(null);
    startQrSignIn(control.signal).then(
      (signIn) => live && setQr(signIn),
      (failure: unknown) => live && setError(signInErrorText(failure)),
    );
    return () => {
      live = false;
      control.abort();
    };
  }, [round]);

  usePoll(
    qr !== null,
    APPROVAL_POLL,
    async () => {
      if (!qr) return STOP_POLLING;
      let next: Awaited<ReturnType<typeof qrSignInStatus>>;
      try {
        next = await qrSignInStatus(qr.flowId);
      } catch (failure) {
        // Only a gone flow ends this code; other failures leave it live and polling goes on.
        if (!(failure instanceof ApiError && failure.code === "flow_expired")) return undefined;
        restart();
        return STOP_POLLING;
      }
      if (next === null) return undefined;
      actions.qrApproved(qr, next);
      return STOP_POLLING;
    },
    qr?.flowId,
  );

  useEffect(() => {
    if (!qr) return;
    const timer = setInterval(() => {
      refreshQrSignIn(qr).then(
        (refreshed) => setQr((shown) => (shown?.flowId === refreshed.flowId ? { ...shown, qrToken: refreshed.qrToken } : shown)),
        () => undefined,
      );
    }, QR_REFRESH);
    return () => clearInterval(timer);
  }, [qr?.flowId]);

  const link = qr ? qrSignInLink(qr) : null;
  return (
    <>
      <LogoMark size={56} />
      <h1 className="tw-signin-title">{translate("Log in to {name}", { name: brand.name })}</h1>
      <p className="tw-card-text">
        {translate("On a device where you’re logged in, scan this code with your camera, or open Settings → Devices → Approve a QR login.")}
      </p>
      <div className="tw-signin-qr">
        {link ? (
          <>
            <QrCode value={link} label={translate("QR code for logging in")} size={200} />
            <p className="tw-signin-note">{translate("The code changes every minute. No camera? Paste this in Settings → Devices:")}</p>
            <code className="tw-signin-paste" aria-label={translate("Login code")}>
              {qrLoginCode(link)}
            </code>
          </>
        ) : (
          <p className="tw-signin-preparing" role="status">
            <span className="tw-spinner" aria-hidden="true" />
            {translate("Preparing…")}
          </p>
        )}
      </div>
      <ErrorLine text={state.error} />
      {state.busy && <p role="status">{state.busy}</p>}
      <Button
        variant="primary"
        block
        icon="mail"
        onClick={() => {
          setError(null);
          actions.goEmail();
        }}
      >
        {translate("Log in with email")}
      </Button>
      <p className="tw-signin-note">{translate("New here? Log in with email to create your account.")}</p>
      <ul className="tw-signin-points">
        <li>{translate("End-to-end encrypted")}</li>
        <li>{translate("No phone number needed")}</li>
      </ul>
    </>
  );
}
