// The passcode screens for the gallery, on demo vaults of the gallery's own origin: a fixed vault
// key in place of the shell's and a quick derivation in place of Argon2id.
import { useEffect, useState } from "react";
import { base64 } from "../src/codec/base64";
import { Vault } from "../src/vault";
import { PasscodeLockScreen } from "../src/vault/PasscodeLockScreen";
import { PasscodeSettings } from "../src/vault/PasscodeSettings";

const DEMO_USER = "gallery";
const DEMO_VAULT_KEY = base64.encode(new Uint8Array(32).fill(42));

function demoVault(): Vault {
  return new Vault({
    vaultKey: async () => DEMO_VAULT_KEY,
    derive: async (passcode, salt) => new Uint8Array(await crypto.subtle.digest("SHA-256", new Uint8Array([...passcode, ...salt]))),
  });
}

interface DemoVaults {
  off: Vault;
  on: Vault;
  locked: Vault;
}

/** Without a passcode, with one (unlocked), and the same locked after three wrong tries. */
async function demoVaults(): Promise<DemoVaults> {
  const off = demoVault();
  await off.create(DEMO_USER, null);
  const on = demoVault();
  await on.open(DEMO_USER);
  await on.setPasscode("2468");
  await on.setOptions({ autoLock: 300, wipeAfterFailures: true });
  const locked = demoVault();
  await locked.open(DEMO_USER);
  for (let n = 0; n < 3; n += 1) await locked.unlock("0000").catch(() => undefined);
  return { off, on, locked };
}

function useDemoVaults(): DemoVaults | null {
  const [vaults, setVaults] = useState<DemoVaults | null>(null);
  useEffect(() => {
    demoVaults().then(setVaults);
  }, []);
  return vaults;
}

export function PasscodeSettingsDemo() {
  const vaults = useDemoVaults();
  if (!vaults) return null;
  return (
    <div className="gallery-columns gallery-passcode">
      <PasscodeSettings vault={vaults.off} />
      <PasscodeSettings vault={vaults.on} />
    </div>
  );
}

export function PasscodeLockDemo() {
  const vaults = useDemoVaults();
  return vaults ? <PasscodeLockScreen vault={vaults.locked} onUnlocked={() => undefined} /> : null;
}
