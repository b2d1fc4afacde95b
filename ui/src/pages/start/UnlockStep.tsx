import { HistoryKeyUnlock } from "../../history-key/HistoryKeyUnlock";
import { translate } from "../../i18n";
import { Icon } from "../../kit";
import { openPage } from "./replace-page";
import type { SignInFlow } from "./useSignInFlow";

export function UnlockStep({ flow }: { flow: SignInFlow }) {
  const { state } = flow;
  return (
    <div className="tw-signin-step">
      <span className="tw-signin-badge">
        <Icon name="devices" size={28} />
      </span>
      <h1 className="tw-signin-title">{translate("Open your messages")}</h1>
      <HistoryKeyUnlock userId={state.userId} hasPassword={state.hasPassword} onDone={() => openPage("/chats/")} />
    </div>
  );
}
