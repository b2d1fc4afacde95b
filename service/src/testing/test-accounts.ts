// What POST /test/accounts adds to an account beyond its name: an e-mail address, an authenticator
// with backup codes, a recovery escrow, and a password with its escrow of a given history key,
// registered with the OPAQUE client as the web client does it.
import { createCipheriv, hkdfSync, randomBytes } from "node:crypto";
import { client, ready } from "@serenity-kit/opaque";
import * as OTPAuth from "otpauth";
import { newBackupCodes } from "../account-security.ts";
import { booleanField, textField } from "../body-fields.ts";
import { badRequest, ServiceError } from "../http.ts";
import { bytesOfLength, emailField, escrowField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";

/** The web client's OPAQUE key stretching. */
export const OPAQUE_KEY_STRETCHING = { "argon2id-custom": { iterations: 3, memory: 65536, parallelism: 4 } } as const;
const PASSWORD_ESCROW_INFO = "tarnwick history-key wrap v1";
const HISTORY_KEY_BYTES = 32;

export interface TestAccountExtras {
  email?: string;
  totp: boolean;
  recoveryEscrow?: string;
  password?: { password: string; historyKey: Buffer };
}

export function parseTestAccountExtras(store: Store, body: Record<string, unknown>): TestAccountExtras {
  const email = body.email === undefined ? undefined : emailField(body.email);
  if (email && store.security.accountOfEmail(email)) throw new ServiceError(409, "email_taken", "This email has an account.");
  const totp = body.totp === undefined ? false : booleanField(body.totp, "totp");
  const extras: TestAccountExtras = { totp, ...(email ? { email } : {}) };
  if (body.recoveryKey !== undefined) extras.recoveryEscrow = escrowField(body.recoveryKey, "recoveryKey");
  if (body.password === undefined) return extras;
  if (body.historyKey === undefined) throw badRequest("A password needs the historyKey it opens.");
  const password = textField(body.password, "password", 256);
  const historyKey = Buffer.from(bytesOfLength(body.historyKey, "historyKey", HISTORY_KEY_BYTES), "base64url");
  return { ...extras, password: { password, historyKey } };
}

/** The password escrow: 0x01, IV, AES-256-GCM of the history key under a key from the export key. */
export function sealWithExportKey(historyKey: Buffer, exportKey: string): string {
  const key = Buffer.from(hkdfSync("sha256", Buffer.from(exportKey, "base64url"), Buffer.alloc(32), PASSWORD_ESCROW_INFO, 32));
  const iv = randomBytes(12);
  const cipher = createCipheriv("aes-256-gcm", key, iv);
  const sealed = Buffer.concat([cipher.update(historyKey), cipher.final(), cipher.getAuthTag()]);
  return Buffer.concat([Buffer.from([0x01]), iv, sealed]).toString("base64url");
}

async function registerPassword(store: Store, accountId: string, password: string, historyKey: Buffer): Promise<void> {
  await ready;
  const started = client.startRegistration({ password });
  const registrationResponse = await store.passwordLogins.registrationResponse(accountId, started.registrationRequest);
  const finished = client.finishRegistration({
    password,
    registrationResponse,
    clientRegistrationState: started.clientRegistrationState,
    keyStretching: OPAQUE_KEY_STRETCHING,
  });
  store.security.of(accountId).password = {
    record: finished.registrationRecord,
    escrow: sealWithExportKey(historyKey, finished.exportKey),
  };
}

/** Sets the extras up; answers the authenticator's secret and backup codes when one was asked for. */
export async function applyTestAccountExtras(store: Store, accountId: string, extras: TestAccountExtras) {
  if (extras.email) store.security.setEmail(accountId, extras.email);
  if (extras.recoveryEscrow) store.security.of(accountId).recoveryEscrow = extras.recoveryEscrow;
  if (extras.password) await registerPassword(store, accountId, extras.password.password, extras.password.historyKey);
  if (!extras.totp) return {};
  const secret = new OTPAuth.Secret({ size: 20 }).base32;
  const backupCodes = newBackupCodes();
  store.security.setTotp(accountId, secret, backupCodes);
  return { totp: { secret, backupCodes } };
}
