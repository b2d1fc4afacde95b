// "/v1/users/...": finding other users and how the caller's identity stands with them.
import { acting, notFound } from "../chat-access.ts";
import { badRequest, objectBody, ok, type Router } from "../http.ts";
import { DEFAULT_PRIVACY, type Store } from "../store.ts";
import { accountByUsername, accountFacts, blockedByUser, userSummary } from "../user-summaries.ts";
import { usernameField } from "./personas.ts";

const SEARCH_RESULTS_MAX = 20;
const MAX_QUERY_CHARS = 64;

export function addUserRoutes(router: Router, store: Store): void {
  router.add("POST", "/v1/users/resolve", (request) => {
    acting(request, store);
    const account = accountByUsername(store, usernameField(objectBody(request).username));
    if (!account) throw notFound();
    return ok({ id: account.id });
  });

  router.add("POST", "/v1/users/search", (request) => {
    acting(request, store);
    const query = objectBody(request).query;
    if (typeof query !== "string" || query.length > MAX_QUERY_CHARS) throw badRequest("query must be a short text.");
    const wanted = query.trim().replace(/^@/, "").toLowerCase();
    if (wanted === "") return ok({ results: [] });
    const found = [...store.accounts.values()].filter((account) => {
      const name = account.username.toLowerCase();
      const searchable = (store.privacy.get(account.id) ?? DEFAULT_PRIVACY).searchable ?? true;
      return name === wanted || (searchable && name.startsWith(wanted));
    });
    found.sort((a, b) => a.username.localeCompare(b.username));
    return ok({ results: found.slice(0, SEARCH_RESULTS_MAX).flatMap((account) => userSummary(store, account.id) ?? []) });
  });

  router.add("GET", "/v1/users/{userId}", (request) => {
    const { identity } = acting(request, store);
    const userId = request.params.userId ?? "";
    const summary = userSummary(store, userId);
    if (!summary) throw notFound();
    if (store.blocks.isBlocked(userId, identity)) throw blockedByUser();
    const relationship = userId === identity ? "self" : store.contacts.relationship(identity, userId);
    return ok({ ...summary, relationship, ...accountFacts(store, userId) });
  });
}
