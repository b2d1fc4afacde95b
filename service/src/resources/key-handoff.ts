// "/v1/sessions/key-request", "/v1/sessions/key-reveal", "/v1/sessions/{id}/key-answer" and
// "/v1/sessions/{id}/history-key": the service's relay between a session that asks for the history
// key and a confirmed session of the same account that answers. It sees only public values and the
// sealed key.
import { authenticate } from "../auth.ts";
import { textField } from "../body-fields.ts";
import { noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import type { KeyRequest } from "../key-requests.ts";
import { sessionForConfirmedCaller } from "../session-access.ts";
import { bytesOfLength } from "../sign-in-fields.ts";
import type { SessionRecord, Store } from "../store.ts";

const PUBLIC_KEY_BYTES = 32;
const COMMIT_BYTES = 32;
const NONCE_BYTES = 16;
const ANSWER_BYTES = 48;
const SEALED_KEY_BYTES = 92;

const noRequest = () => new ServiceError(404, "no_key_request", "This device is not asking for the history key.");
const notAnswered = () => new ServiceError(404, "not_answered", "No device has answered yet.");
const requestChanged = () => new ServiceError(409, "key_request_changed", "That device has asked again. Answer its new request.");
const alreadyAnswered = () => new ServiceError(409, "already_answered", "Another answer came first.");
const alreadyRevealed = () => new ServiceError(409, "already_revealed", "This request has been revealed already.");
const targetUnconfirmed = () => new ServiceError(409, "session_unconfirmed", "Confirm that device before giving it your messages.");

/** The target's current request, when the relay names it as `request`. */
function currentRequest(store: Store, target: SessionRecord, named: unknown): KeyRequest {
  const request = store.keyRequests.of(target);
  if (!request || textField(named, "request", 64) !== request.publicKey) throw requestChanged();
  return request;
}

export function addKeyHandoffRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/sessions/key-request", (request) => {
    const { session } = authenticate(request, store);
    const body = objectBody(request);
    const publicKey = bytesOfLength(body.publicKey, "publicKey", PUBLIC_KEY_BYTES);
    const commit = bytesOfLength(body.commit, "commit", COMMIT_BYTES);
    store.keyRequests.open(session, publicKey, commit);
    return noContent();
  });

  router.add("GET", "/v1/sessions/key-request", (request) => {
    const held = store.keyRequests.of(authenticate(request, store).session);
    if (!held) throw noRequest();
    return ok({ ...(held.answer ? { answer: held.answer } : {}), ...(held.reply ? { reply: held.reply } : {}) });
  });

  router.add("DELETE", "/v1/sessions/key-request", (request) => {
    store.keyRequests.withdraw(authenticate(request, store).session);
    return noContent();
  });

  router.add("POST", "/v1/sessions/key-reveal", (request) => {
    const held = store.keyRequests.of(authenticate(request, store).session);
    const nonce = bytesOfLength(objectBody(request).nonce, "nonce", NONCE_BYTES);
    if (!held) throw noRequest();
    if (!held.answer) throw notAnswered();
    if (held.reveal !== undefined && held.reveal !== nonce) throw alreadyRevealed();
    held.reveal = nonce;
    return noContent();
  });

  router.add("POST", "/v1/sessions/{id}/key-answer", (request) => {
    const target = sessionForConfirmedCaller(store, authenticate(request, store), request.params.id!);
    const body = objectBody(request);
    const answer = bytesOfLength(body.answer, "answer", ANSWER_BYTES);
    const held = currentRequest(store, target, body.request);
    if (held.answer !== undefined && held.answer !== answer) throw alreadyAnswered();
    held.answer = answer;
    return noContent();
  });

  router.add("POST", "/v1/sessions/{id}/history-key", (request) => {
    const target = sessionForConfirmedCaller(store, authenticate(request, store), request.params.id!);
    const body = objectBody(request);
    const sealed = bytesOfLength(body.sealed, "sealed", SEALED_KEY_BYTES);
    const held = currentRequest(store, target, body.request);
    if (!target.confirmed) throw targetUnconfirmed();
    if (!held.answer) throw notAnswered();
    held.reply = sealed;
    return noContent();
  });
}
