import { apiErrorOf } from "./api-error";

/** What one client call resolves to. */
export interface CallResult<T> {
  data?: T;
  error?: unknown;
  response: Response;
}

/** The data of one client call; an `ApiError` when the call brought an error body or a non-2xx status. */
export async function expectData<T>(call: Promise<CallResult<T>>): Promise<T> {
  const { data, error, response } = await call;
  if (error !== undefined || response.status < 200 || response.status > 299) throw apiErrorOf(response, error);
  return data as T;
}
