// A test-only page with the vault, the device cache and sign-out over the real shell bridge, for
// the browser tests and the vault benchmark to drive through `window.velmorHarness`.
import { argon2Passcode, passcodeBytes } from "../../src/vault/kdf";
import * as vault from "../../src/vault";
import { mountPage } from "../../src/layout/mountPage";
import { signOut } from "../../src/session/account";
import { isMarkedSignedIn, markSignedIn } from "../../src/session/signed-in-marker";
import { setTransport, transport } from "../../src/shell/transport";

export interface VaultHarness {
  vault: typeof vault;
  argon2: { argon2Passcode: typeof argon2Passcode; passcodeBytes: typeof passcodeBytes };
  session: { signOut: typeof signOut; isMarkedSignedIn: typeof isMarkedSignedIn; markSignedIn: typeof markSignedIn };
  shell: { setTransport: typeof setTransport; transport: typeof transport };
}

const harness: VaultHarness = {
  vault,
  argon2: { argon2Passcode, passcodeBytes },
  session: { signOut, isMarkedSignedIn, markSignedIn },
  shell: { setTransport, transport },
};
(window as unknown as { velmorHarness: VaultHarness }).velmorHarness = harness;

mountPage(<p>Vault harness</p>);
