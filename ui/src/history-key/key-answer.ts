// The hand-off on the device that holds the history key: it answers another session's request,
// checks the revealed nonce against the commit, and seals the key once the user confirmed the code.
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import { withSession } from "../session/with-session";
import { handoffCode, newHandoffAnswer, revealMatches, sealHandoff, type HandoffAnswer } from "./handoff";
import { readHistoryKey } from "./vault-key";
import { bytesOf } from "./wire";

export const HANDOFF_REVEAL_POLL = 1500;

export interface KeyAnswer {
  sessionId: string;
  keyRequest: string;
  keyCommit: string;
  answer: HandoffAnswer;
}

export async function answerKeyRequest(sessionId: string, keyRequest: string, keyCommit: string): Promise<KeyAnswer> {
  const answer = await newHandoffAnswer();
  await withSession(() =>
    expectData(
      apiClient().POST("/v1/sessions/{id}/key-answer", {
        params: { path: { id: sessionId } },
        body: { answer: base64url.encode(answer.bytes), request: keyRequest },
      }),
    ),
  );
  return { sessionId, keyRequest, keyCommit, answer };
}

/** The code to compare, or null when the revealed nonce is not the one the request committed to. */
export async function answerCode(answer: KeyAnswer, keyReveal: string): Promise<string | null> {
  const requestPublicKey = bytesOf(answer.keyRequest);
  const commit = bytesOf(answer.keyCommit);
  const nonce = bytesOf(keyReveal);
  if (!requestPublicKey || !commit || !nonce || !(await revealMatches(requestPublicKey, nonce, commit))) return null;
  try {
    return await handoffCode(requestPublicKey, answer.answer.bytes, nonce);
  } catch {
    return null;
  }
}

/** Seals this device's history key for the requesting session; false when this device has none. */
export async function sendHistoryKey(answer: KeyAnswer, userId: string): Promise<boolean> {
  const historyKey = await readHistoryKey();
  if (!historyKey) return false;
  const sealed = await sealHandoff(historyKey, bytesOf(answer.keyRequest) ?? new Uint8Array(), answer.answer, userId);
  await withSession(() =>
    expectData(
      apiClient().POST("/v1/sessions/{id}/history-key", {
        params: { path: { id: answer.sessionId } },
        body: { sealed: base64url.encode(sealed), request: answer.keyRequest },
      }),
    ),
  );
  return true;
}
