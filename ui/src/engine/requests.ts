// One service call of an identity: through `withSession`, its data or an `ApiError`.
import type { ApiClient } from "../api/client";
import { expectData, type CallResult } from "../api/expect-data";
import { withSession } from "../session/with-session";
import type { Identity } from "./identities";

export function call<T>(identity: Identity, request: (api: ApiClient) => Promise<CallResult<T>>): Promise<T> {
  return withSession(() => expectData(request(identity.api)));
}
