// "/v1/pow/challenge": the proof of work asked before every start of a sign-in flow.
import { objectBody, ok, ServiceError, type Router } from "../http.ts";
import type { PowPurpose } from "../proof-of-work.ts";
import { powField, purposeField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";

const powFailed = () => new ServiceError(400, "invalid_pow", "The security check failed. Please try again.");

/** Uses up the body's `pow` for the purpose, or answers 400 "invalid_pow". */
export function redeemProofOfWork(store: Store, value: unknown, purpose: PowPurpose): void {
  const { challenge, nonce } = powField(value);
  if (!store.pow.redeem(challenge, nonce, purpose, store.now())) throw powFailed();
}

export function addProofOfWorkRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/pow/challenge", (request) => ok(store.pow.issue(purposeField(objectBody(request).purpose), store.now())));
}
