// The sign-in card's state and its transitions: every action runs as a step with a busy label, and
// a flow the service no longer knows sends the card back to the e-mail step.
import { useRef, useState } from "react";
import { ApiError } from "../../api/api-error";
import { makeRecoveryKey } from "../../history-key/recovery-key";
import { signInErrorText } from "../../signin/error-text";
import { translate } from "../../i18n";
import { completeSignUp, finishNewPassword, finishSignIn, startEmailFlow } from "../../signin/flows";
import { chooseUsername, sendCodeByEmail, submitCode, submitTotp } from "../../signin/requests";
import type { QrSignIn } from "../../signin/qr-link";
import { openPage } from "./replace-page";

export type Step = "qr" | "email" | "code" | "username" | "recovery" | "unlock" | "totp";

export const RESEND_WAIT = 60;

/** What a step's action may ask for once its busy label is gone: a next step with its own label. */
type FollowUp = (() => void) | void;

const cancelled = () => new DOMException("Cancelled", "AbortError");

export function useSignInFlow() {
  const [step, setStep] = useState<Step>("qr");
  const [email, setEmail] = useState("");
  const [flowId, setFlowIdState] = useState("");
  const [number, setNumber] = useState(0);
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [resend, setResend] = useState(0);
  const [sentByEmail, setSentByEmail] = useState(false);
  const [newCodeNote, setNewCodeNote] = useState(false);
  const [recoveryKey, setRecoveryKey] = useState("");
  const [signUp, setSignUp] = useState(false);
  const [userId, setUserId] = useState("");
  const [hasPassword, setHasPassword] = useState(false);
  const [qr, setQr] = useState<QrSignIn | null>(null);
  const [codeReset, setCodeReset] = useState(0);
  // The flow id as the latest action left it, for actions that follow within one step.
  const flow = useRef("");
  const startControl = useRef<AbortController | null>(null);
  // Set when a finish or fresh start begins: from then on this card, not the account check, leads on.
  const signingIn = useRef(false);

  const setFlowId = (id: string) => {
    flow.current = id;
    setFlowIdState(id);
  };

  async function run(label: string, action: () => Promise<FollowUp>, onFailure?: () => void): Promise<void> {
    setError(null);
    setBusy(label);
    let followUp: FollowUp;
    try {
      followUp = await action();
    } catch (failure) {
      if (failure instanceof ApiError && failure.code === "flow_expired") {
        setStep("email");
        setFlowId("");
      }
      onFailure?.();
      setError(signInErrorText(failure));
      return;
    } finally {
      setBusy(null);
    }
    followUp?.();
  }

  async function finish(id: string, secret?: Uint8Array): Promise<void> {
    signingIn.current = true;
    const result = await finishSignIn(id, secret);
    if (result.unlocked) {
      openPage("/chats/");
      return;
    }
    setUserId(result.user.id);
    setHasPassword(result.hasPassword);
    setStep("unlock");
  }

  function freshStart(isSignUp: boolean): void {
    const key = makeRecoveryKey();
    setRecoveryKey(key);
    setSignUp(isSignUp);
    void run(translate("Securing your account on this device…"), async () => {
      signingIn.current = true;
      const result = await (isSignUp ? completeSignUp : finishNewPassword)(flow.current, key);
      setUserId(result.user.id);
      setStep("recovery");
    });
  }

  /** Where an accepted code, approval or authenticator code leads. */
  function afterAccepted(next: string): FollowUp {
    if (next === "new_password") return () => freshStart(false);
    if (next === "finish") return undefined;
    if (next !== "username" && next !== "totp") throw new Error(`sign-in: unknown next step "${next}"`);
    setStep(next);
    return undefined;
  }

  function cancelStart(): void {
    startControl.current?.abort();
    startControl.current = null;
  }

  function startEmail(address: string, resent: boolean): void {
    setNewCodeNote(resent);
    setSentByEmail(false);
    cancelStart();
    const control = new AbortController();
    startControl.current = control;
    void run(translate("Checking this device…"), async () => {
      const started = await startEmailFlow(address, control.signal);
      if (control.signal.aborted) throw cancelled();
      setSentByEmail(false);
      setEmail(address);
      setNumber(started.number);
      setFlowId(started.flowId);
      setCodeReset((n) => n + 1);
      setStep("code");
      setResend(RESEND_WAIT);
    });
  }

  const actions = {
    goEmail(): void {
      cancelStart();
      setFlowId("");
      setError(null);
      setStep("email");
    },
    goQr(): void {
      cancelStart();
      setFlowId("");
      setError(null);
      setStep("qr");
    },
    submitEmail(address: string): void {
      startEmail(address.trim(), false);
    },
    resendCode(): void {
      startEmail(email, true);
    },
    submitCode(code: string): void {
      if (busy) return;
      void run(
        translate("Checking…"),
        async () => {
          const answer = await submitCode(flow.current, code);
          setFlowId(answer.flowId ?? flow.current);
          const followUp = afterAccepted(answer.next);
          if (answer.next === "finish") await finish(flow.current);
          return followUp;
        },
        () => setCodeReset((n) => n + 1),
      );
    },
    sendByEmail(): void {
      void run(translate("Sending…"), async () => {
        await sendCodeByEmail(flow.current, email);
        setSentByEmail(true);
        setCodeReset((n) => n + 1);
      });
    },
    approvalDenied(): void {
      setNumber(0);
      setError(translate("The login was refused on your other device. Go back to try again."));
    },
    approved(next: string | undefined, id: string): void {
      setNumber(0);
      setFlowId(id);
      if (next === "totp") {
        setStep("totp");
        return;
      }
      if (next === "new_password") {
        freshStart(false);
        return;
      }
      void run(translate("Logging in…"), () => finish(id));
    },
    chooseName(name: string): void {
      void run(translate("Checking…"), async () => {
        await chooseUsername(flow.current, name);
        return () => freshStart(true);
      });
    },
    submitTotp(code: string): void {
      void run(translate("Checking…"), async () => {
        const { next } = await submitTotp(flow.current, code.trim());
        if (next === "new_password") return () => freshStart(false);
        await finish(flow.current);
        return undefined;
      });
    },
    qrApproved(signIn: QrSignIn, next: "finish" | "new_password"): void {
      setFlowId(signIn.flowId);
      if (next === "new_password") freshStart(false);
      else void run(translate("Logging in…"), () => finish(signIn.flowId, signIn.secret));
    },
    tick(): void {
      setResend((n) => Math.max(0, n - 1));
    },
  };

  return {
    state: { step, email, flowId, number, busy, error, resend, sentByEmail, newCodeNote, recoveryKey, signUp, userId, hasPassword, qr, codeReset },
    setQr,
    setError,
    setEmail,
    actions,
    signingIn,
  };
}

export type SignInFlow = ReturnType<typeof useSignInFlow>;
