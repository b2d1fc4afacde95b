// What signs an account in and opens its history key: its e-mail address, authenticator with backup
// codes, OPAQUE password record with the password escrow, and the recovery escrow.
import { randomBytes } from "node:crypto";
import { digestOf, matchesDigest } from "./secrets.ts";

export interface Totp {
  /** Base32 secret of the authenticator. */
  secret: string;
  /** Digests of the unused backup codes. */
  backupCodes: Buffer[];
}

export interface Password {
  /** The OPAQUE registration record. */
  record: string;
  /** The history key sealed under the password's export key. */
  escrow: string;
}

export interface Credentials {
  email?: string;
  totp?: Totp;
  password?: Password;
  recoveryEscrow?: string;
  /** The next sign-in starts the account afresh (`next` "new_password"). */
  freshStart: boolean;
}

/** E-mail addresses compare without case and surrounding space. */
export const normalEmail = (email: string) => email.trim().toLowerCase();

const BACKUP_CODES = 10;

/** Ten new backup codes, "xxxxx-xxxxx" in hex. */
export const newBackupCodes = (): string[] =>
  Array.from({ length: BACKUP_CODES }, () => randomBytes(5).toString("hex").replace(/^(.{5})/, "$1-"));

/** Backup codes compare without case, spaces and "-". */
export const normalBackupCode = (code: string) => code.toLowerCase().replace(/[\s-]/g, "");

export class AccountSecurity {
  private readonly byAccount = new Map<string, Credentials>();
  private readonly accountByEmail = new Map<string, string>();

  clear(): void {
    this.byAccount.clear();
    this.accountByEmail.clear();
  }

  of(accountId: string): Credentials {
    let credentials = this.byAccount.get(accountId);
    if (!credentials) {
      credentials = { freshStart: false };
      this.byAccount.set(accountId, credentials);
    }
    return credentials;
  }

  accountOfEmail(email: string): string | undefined {
    return this.accountByEmail.get(normalEmail(email));
  }

  setEmail(accountId: string, email: string): void {
    const credentials = this.of(accountId);
    if (credentials.email) this.accountByEmail.delete(credentials.email);
    credentials.email = normalEmail(email);
    this.accountByEmail.set(credentials.email, accountId);
  }

  setTotp(accountId: string, secret: string, backupCodes: string[]): void {
    this.of(accountId).totp = { secret, backupCodes: backupCodes.map((code) => digestOf(normalBackupCode(code))) };
  }

  /** Uses up a backup code; false when it is not one of the unused ones. */
  useBackupCode(accountId: string, code: string): boolean {
    const totp = this.of(accountId).totp;
    if (!totp) return false;
    const index = totp.backupCodes.findIndex((held) => matchesDigest(normalBackupCode(code), held));
    if (index < 0) return false;
    totp.backupCodes.splice(index, 1);
    return true;
  }

  /** Drops the account's credentials and frees its address. */
  forget(accountId: string): void {
    const email = this.byAccount.get(accountId)?.email;
    if (email) this.accountByEmail.delete(email);
    this.byAccount.delete(accountId);
  }

  /** The account starts afresh: a new recovery escrow, no password (its escrow held the old key). */
  startAfresh(accountId: string, recoveryEscrow: string): void {
    const credentials = this.of(accountId);
    credentials.recoveryEscrow = recoveryEscrow;
    delete credentials.password;
    credentials.freshStart = false;
  }
}
