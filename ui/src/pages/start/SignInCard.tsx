import { useEffect, useState, type ReactNode } from "react";
import { translate } from "../../i18n";
import { LogoMark } from "../../kit";
import { CodeStep } from "./CodeStep";
import { EmailStep } from "./EmailStep";
import { QrStep } from "./QrStep";
import { RecoveryStep } from "./RecoveryStep";
import { TotpStep } from "./TotpStep";
import { UnlockStep } from "./UnlockStep";
import { useAccountCheck } from "./useAccountCheck";
import { useSignInFlow, type SignInFlow, type Step } from "./useSignInFlow";
import { UsernameStep } from "./UsernameStep";
import "../../signin/signin.css";

const STEPS: Record<Exclude<Step, "qr">, (props: { flow: SignInFlow }) => ReactNode> = {
  email: EmailStep,
  code: CodeStep,
  username: UsernameStep,
  recovery: RecoveryStep,
  unlock: UnlockStep,
  totp: TotpStep,
};

/** The sign-in card: the account check, then one of its seven steps. */
export function SignInCard() {
  const flow = useSignInFlow();
  const check = useAccountCheck(flow.signingIn);
  const [qrRound, setQrRound] = useState(0);
  const { step } = flow.state;
  useEffect(() => {
    if (check.error) flow.setError(check.error);
  }, [check.error]);

  if (check.checking) {
    return (
      <div className="tw-signin-checking" role="status" aria-label={translate("Opening your chats…")}>
        <LogoMark size={72} decorative />
      </div>
    );
  }
  const View = step === "qr" ? null : STEPS[step];
  return (
    <section className="tw-card tw-signin">
      {View ? (
        <View key={step} flow={flow} />
      ) : (
        <QrStep key={`qr-${qrRound}`} flow={flow} round={qrRound} restart={() => setQrRound((n) => n + 1)} />
      )}
    </section>
  );
}
