import { ApiError } from "../api/api-error";
import { refreshSession } from "./refresh";
import { SignedOut } from "./signed-out";

const isUnauthorized = (error: unknown) => error instanceof ApiError && error.status === 401;

/** Runs one API call; on a 401 refreshes the tokens once and retries once. A refused refresh is `SignedOut`. */
export async function withSession<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    if (!isUnauthorized(error)) throw error;
  }
  try {
    await refreshSession();
  } catch (error) {
    if (error instanceof ApiError && (error.status === 401 || error.status === 403)) throw new SignedOut();
    throw error;
  }
  try {
    return await call();
  } catch (error) {
    if (isUnauthorized(error)) throw new SignedOut();
    throw error;
  }
}
