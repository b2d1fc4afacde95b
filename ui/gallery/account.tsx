// The account-security forms and the appearance pane for the gallery: nothing is sent until a
// form is submitted, so no requests are made for the screenshots.
import { AppearancePane } from "../src/appearance/AppearancePane";
import { LoginApprovalCard } from "../src/account-security/LoginApprovalCard";
import { ReauthForm } from "../src/account-security/ReauthForm";
import { translate } from "../src/i18n";
import { PasswordField } from "../src/kit";

const ignore = () => undefined;

export function AccountShot() {
  return (
    <main className="gallery gallery-account">
      <LoginApprovalCard ask={{ id: "gallery", device: "Firefox on Linux", platform: "web" }} onClose={ignore} />
      <ReauthForm action={translate("Change password")} hasPassword onSubmit={ignore} onCancel={ignore}>
        <PasswordField label={translate("New password")} autoComplete="new-password" />
      </ReauthForm>
      <ReauthForm action={translate("Delete my account")} danger hasPassword={false} onSubmit={ignore} onCancel={ignore} />
      <AppearancePane />
    </main>
  );
}
