// "/v1/accounts/me/password/...": a new password by an OPAQUE registration after re-authentication;
// its record and escrow of the history key replace the old ones.
import { badRequest, noContent, objectBody, ok, type Router } from "../http.ts";
import { escrowField, opaqueMessageField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";
import { confirmedOwner, ownFlow, redeemReauth } from "./reauth.ts";

export function addPasswordChangeRoutes(router: Router, store: Store): void {
  const changes = store.accountFlows.passwordChanges;

  router.add("POST", "/v1/accounts/me/password/start", async (request) => {
    const owner = confirmedOwner(request, store);
    const body = objectBody(request);
    const registrationRequest = opaqueMessageField(body.registrationRequest, "registrationRequest");
    redeemReauth(store, owner, body.reauthToken);
    let registrationResponse: string;
    try {
      registrationResponse = await store.passwordLogins.registrationResponse(owner.accountId, registrationRequest);
    } catch {
      throw badRequest("registrationRequest is not a registration request.");
    }
    return ok({ flowId: changes.open(owner, {}, store.now()).id, registrationResponse });
  });

  router.add("POST", "/v1/accounts/me/password/finish", (request) => {
    const owner = confirmedOwner(request, store);
    const body = objectBody(request);
    const record = opaqueMessageField(body.registrationRecord, "registrationRecord");
    const escrow = escrowField(body.historyKey, "historyKey");
    const flow = ownFlow(store, changes, owner, body.flowId);
    changes.end(flow.id);
    store.security.of(owner.accountId).password = { record, escrow };
    store.events.add(owner.accountId, "password_changed", store.now());
    return noContent();
  });
}
