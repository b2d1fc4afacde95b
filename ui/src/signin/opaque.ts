// The OPAQUE client for the account password. Requests, records and the export key are base64url
// texts as the library gives them; the state is only handed back to it.
import * as opaque from "@serenity-kit/opaque";
import { translate } from "../i18n";

export const OPAQUE_KEY_STRETCHING = {
  "argon2id-custom": { iterations: 3, memory: 65536, parallelism: 4 },
} as const;

export class WrongPassword extends Error {
  override readonly name = "WrongPassword";

  constructor() {
    super(translate("The password is not correct."));
  }
}

export async function opaqueStartRegistration(password: string): Promise<{ request: string; state: string }> {
  await opaque.ready;
  const { registrationRequest, clientRegistrationState } = opaque.client.startRegistration({ password });
  return { request: registrationRequest, state: clientRegistrationState };
}

export async function opaqueFinishRegistration(
  password: string,
  state: string,
  registrationResponse: string,
): Promise<{ record: string; exportKey: string }> {
  await opaque.ready;
  const { registrationRecord, exportKey } = opaque.client.finishRegistration({
    password,
    clientRegistrationState: state,
    registrationResponse,
    keyStretching: OPAQUE_KEY_STRETCHING,
  });
  return { record: registrationRecord, exportKey };
}

export async function opaqueStartLogin(password: string): Promise<{ ke1: string; state: string }> {
  await opaque.ready;
  const { startLoginRequest, clientLoginState } = opaque.client.startLogin({ password });
  return { ke1: startLoginRequest, state: clientLoginState };
}

/** The finish request and export key, or null when the login cannot complete (a wrong password). */
export async function opaqueFinishLogin(
  password: string,
  state: string,
  loginResponse: string,
): Promise<{ ke3: string; exportKey: string } | null> {
  await opaque.ready;
  let result: opaque.client.FinishLoginResult | undefined;
  try {
    result = opaque.client.finishLogin({ password, clientLoginState: state, loginResponse, keyStretching: OPAQUE_KEY_STRETCHING });
  } catch {
    return null;
  }
  return result ? { ke3: result.finishLoginRequest, exportKey: result.exportKey } : null;
}
