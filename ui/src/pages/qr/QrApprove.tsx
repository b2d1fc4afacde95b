import { useEffect, useState } from "react";
import { ApiError } from "../../api/api-error";
import { QrApproveCard } from "../../account-security/QrApproveCard";
import { translate } from "../../i18n";
import { fetchMe } from "../../session/account";
import { SignedOut } from "../../session/signed-out";
import { parseQrLink, type QrCodeValue } from "../../signin/qr-link";
import { vault } from "../../vault";

type PageState =
  | { kind: "loading" }
  | { kind: "ask"; code: QrCodeValue; userId: string }
  | { kind: "done" }
  | { kind: "no" }
  | { kind: "signed-out" }
  | { kind: "bad" }
  | { kind: "error"; text: string };

/** Reads the code once, and takes it out of the address whatever it holds. */
function takeCodeFromAddress(): QrCodeValue | null {
  const code = parseQrLink(window.location.hash);
  window.history.replaceState(window.history.state, "", "/qr");
  return code;
}

/** Opens this device's vault for the account, so that the approval can carry the history key; a vault that
 * stays shut (a passcode, another account) lets the login through without it. */
async function openVault(userId: string): Promise<void> {
  await vault.open(userId).catch(() => undefined);
}

/** Approving a login shown as a QR code ("/qr/"): the code comes in the address's fragment. */
export function QrApprove() {
  const [state, setState] = useState<PageState>({ kind: "loading" });

  useEffect(() => {
    const code = takeCodeFromAddress();
    if (!code) {
      setState({ kind: "bad" });
      return;
    }
    let live = true;
    fetchMe().then(
      async (account) => {
        const userId = account?.id ?? "";
        await openVault(userId);
        if (live) setState({ kind: "ask", code, userId });
      },
      (error: unknown) => {
        if (!live) return;
        const signedOut = error instanceof SignedOut || error instanceof ApiError;
        setState(signedOut ? { kind: "signed-out" } : { kind: "error", text: translate("Something went wrong.") });
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const cardDone = (approved: boolean, errorText?: string) => {
    if (errorText !== undefined) setState({ kind: "error", text: errorText });
    else setState({ kind: approved ? "done" : "no" });
  };

  return (
    <main className="tw-page tw-page-center">
      <section className="tw-card">{pageContent(state, cardDone)}</section>
    </main>
  );
}

function pageContent(state: PageState, cardDone: (approved: boolean, errorText?: string) => void) {
  switch (state.kind) {
    case "loading":
      return <p role="status">{translate("Loading…")}</p>;
    case "ask":
      return <QrApproveCard code={state.code} userId={state.userId} onDone={cardDone} />;
    case "done":
      return <p role="status">{translate("Done. The new device is logging in.")}</p>;
    case "no":
      return <p>{translate("Not approved. Nothing happened.")}</p>;
    case "signed-out":
      return <p>{translate("Log in on this device first.")}</p>;
    case "bad":
      return <p>{translate("This isn’t a login code.")}</p>;
    case "error":
      return <p role="alert">{state.text}</p>;
  }
}
