import { translate } from "../../i18n";
import { LogoMark } from "../../kit/LogoMark";
import { FirstStepView } from "./FirstStepView";
import { useAccountCheck } from "./useAccountCheck";

/** The start page ("/"): the sign-in card, after the account check. */
export function StartPage() {
  const { checking, error } = useAccountCheck();
  return (
    <main className="tw-page tw-page-center">
      {checking ? (
        <div role="status" aria-label={translate("Opening your chats…")}>
          <LogoMark size={72} decorative />
        </div>
      ) : (
        <>
          <FirstStepView />
          {error && (
            <p className="tw-signin-error" role="alert">
              {error}
            </p>
          )}
        </>
      )}
    </main>
  );
}
