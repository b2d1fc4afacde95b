// "/v1/auth/...": token refresh and sign-out.
import { authenticate } from "../auth.ts";
import { badRequest, noContent, objectBody, ok, unauthorized, type Router } from "../http.ts";
import type { Store } from "../store.ts";

export function addAuthRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/auth/refresh", (request) => {
    const body = objectBody(request);
    if (body.transport !== "bearer") throw badRequest("Unsupported token transport.");
    if (typeof body.refreshToken !== "string" || body.refreshToken === "") throw badRequest("A refresh token is required.");
    const tokens = store.refresh(body.refreshToken);
    if (!tokens) throw unauthorized();
    return ok(tokens);
  });

  router.add("POST", "/v1/auth/logout", (request) => {
    const { session } = authenticate(request, store);
    store.endSession(session.id);
    return noContent();
  });
}
