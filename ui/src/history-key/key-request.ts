// The hand-off on the device that lacks the history key: it posts a committed request, shows the
// code once an answer arrives, and opens the other device's reply only after the user confirmed it.
import { ApiError } from "../api/api-error";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { withSession } from "../session/with-session";
import { ANSWER_BYTES, handoffCode, newHandoffRequest, openHandoff, type HandoffRequest } from "./handoff";
import { storeHistoryKey } from "./vault-key";
import { bytesOf } from "./wire";

export const HANDOFF_REQUEST_POLL = 2000;

export interface KeyRequest {
  req: HandoffRequest;
  /** The user said the codes on both screens match. */
  confirmed: boolean;
  answer?: Uint8Array;
  code?: string;
  reply?: Uint8Array;
}

let lastCancel: Promise<void> = Promise.resolve();

export async function startKeyRequest(): Promise<KeyRequest> {
  await lastCancel;
  const req = await newHandoffRequest();
  const body = { publicKey: base64url.encode(req.publicKey), commit: base64url.encode(req.commit) };
  await withSession(() => expectData(apiClient().POST("/v1/sessions/key-request", { body })));
  return { req, confirmed: false };
}

async function reveal(nonce: Uint8Array): Promise<void> {
  try {
    await withSession(() => expectData(apiClient().POST("/v1/sessions/key-reveal", { body: { nonce: base64url.encode(nonce) } })));
  } catch (error) {
    if (!(error instanceof ApiError && error.status === 404)) throw error;
  }
}

/** One poll of the request; true once the history key arrived and is stored. */
export async function pollKeyRequest(request: KeyRequest, userId: string): Promise<boolean> {
  const state = await withSession(() => expectData(apiClient().GET("/v1/sessions/key-request")));
  if (!request.answer) {
    const answer = bytesOf(state.answer);
    if (answer?.length === ANSWER_BYTES) {
      await reveal(request.req.nonce);
      request.answer = answer;
      request.code = await handoffCode(request.req.publicKey, answer, request.req.nonce);
    }
  }
  const reply = bytesOf(state.reply);
  if (reply) request.reply = reply;
  if (!request.confirmed || !request.answer || !request.reply) return false;
  const sealed = request.reply;
  delete request.reply;
  const historyKey = await openHandoff(sealed, request.req, request.answer, userId);
  if (!historyKey) return false;
  await storeHistoryKey(historyKey);
  return true;
}

/** Withdraws this session's key request; failures are ignored. */
export function cancelKeyRequest(): Promise<void> {
  const cancel = lastCancel
    .then(() => withSession(() => expectData(apiClient().DELETE("/v1/sessions/key-request"))))
    .then(
      () => undefined,
      () => undefined,
    );
  lastCancel = cancel;
  return cancel;
}
