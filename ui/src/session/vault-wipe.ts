// The vault's wipe as sign-out sees it: the vault installs its own when it is loaded.
type Wipe = () => Promise<void>;

let wipe: Wipe = async () => undefined;

export function setVaultWipe(next: Wipe): void {
  wipe = next;
}

export function wipeVault(): Promise<void> {
  return wipe();
}
