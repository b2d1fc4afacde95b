// The keys that wrap the store key. Device mode: the shell's vault key itself. Passcode mode: HKDF
// over the passcode's Argon2id bytes followed by the vault key, so a copy of the disk without the
// keychain cannot be tried passcode by passcode. Every raw byte array is zeroed once imported.
import { vaultKey as shellVaultKey } from "../bridge/shell-bridge";
import { base64 } from "../codec/base64";
import { deriveAesKey, importAesKey } from "../crypto/sealing";

export const VAULT_KEY_BYTES = 32;

export type VaultKeySource = () => Promise<string>;

export const defaultVaultKeySource: VaultKeySource = shellVaultKey;

/** The 32 bytes of "vault_key"; the caller zeroes them. */
export async function vaultKeyBytes(source: VaultKeySource): Promise<Uint8Array> {
  const bytes = base64.decode(await source());
  if (bytes.length !== VAULT_KEY_BYTES) {
    bytes.fill(0);
    throw new Error("vault: the shell's vault key is not 32 bytes");
  }
  return bytes;
}

export async function deviceKey(source: VaultKeySource): Promise<CryptoKey> {
  const bytes = await vaultKeyBytes(source);
  try {
    return await importAesKey(bytes);
  } finally {
    bytes.fill(0);
  }
}

/** The passcode-mode wrapping key; zeroes both inputs. */
export async function passcodeWrapKey(
  passcodeHash: Uint8Array,
  vaultKey: Uint8Array,
  userId: string,
): Promise<CryptoKey> {
  const secret = new Uint8Array(passcodeHash.length + vaultKey.length);
  secret.set(passcodeHash);
  secret.set(vaultKey, passcodeHash.length);
  passcodeHash.fill(0);
  vaultKey.fill(0);
  try {
    return await deriveAesKey(secret, `tarnwick vault v1 passcode-wrap ${userId}`);
  } finally {
    secret.fill(0);
  }
}
