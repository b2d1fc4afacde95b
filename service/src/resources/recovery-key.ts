// "/v1/accounts/me/recovery-key": the account's recovery escrow of the history key.
import { authenticate } from "../auth.ts";
import { noContent, objectBody, ok, ServiceError, type Router } from "../http.ts";
import { requireConfirmed } from "../session-access.ts";
import { escrowField } from "../sign-in-fields.ts";
import type { Store } from "../store.ts";

const noRecoveryKey = () => new ServiceError(404, "no_recovery_key", "This account has no recovery key.");

export function addRecoveryKeyRoutes(router: Router, store: Store): void {
  router.add("GET", "/v1/accounts/me/recovery-key", (request) => {
    const recoveryKey = store.security.of(authenticate(request, store).account.id).recoveryEscrow;
    if (!recoveryKey) throw noRecoveryKey();
    return ok({ recoveryKey });
  });

  router.add("PUT", "/v1/accounts/me/recovery-key", (request) => {
    const caller = authenticate(request, store);
    requireConfirmed(caller);
    store.security.of(caller.account.id).recoveryEscrow = escrowField(objectBody(request).recoveryKey, "recoveryKey");
    store.events.add(caller.account.id, "recovery_key_changed", store.now());
    return noContent();
  });
}
