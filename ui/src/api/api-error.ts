// The error of every failed service response.

const DEFAULT_CODE = "unexpected";
const DEFAULT_MESSAGE = "Something went wrong. Please try again.";

export interface ApiErrorFields {
  status: number;
  code: string;
  message: string;
  retryAfter?: number;
  remaining?: number;
}

export class ApiError extends Error {
  override readonly name = "ApiError";
  readonly status: number;
  readonly code: string;
  readonly retryAfter?: number;
  readonly remaining?: number;

  constructor(fields: ApiErrorFields) {
    super(fields.message);
    this.status = fields.status;
    this.code = fields.code;
    if (fields.retryAfter !== undefined) this.retryAfter = fields.retryAfter;
    if (fields.remaining !== undefined) this.remaining = fields.remaining;
  }
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A positive, finite "Retry-After" in seconds; an HTTP date, 0 or no header give none. */
function retryAfterOf(headers: Headers): number | undefined {
  const header = headers.get("Retry-After");
  if (header === null || header.trim() === "") return undefined;
  const seconds = Number(header);
  return Number.isFinite(seconds) && seconds > 0 ? seconds : undefined;
}

/** The `ApiError` of a failed response and its (parsed) error body; each field only with the right type. */
export function apiErrorOf(response: Response, body: unknown): ApiError {
  const error = isRecord(body) && isRecord(body.error) ? body.error : {};
  const fields: ApiErrorFields = {
    status: response.status,
    code: typeof error.code === "string" ? error.code : DEFAULT_CODE,
    message: typeof error.message === "string" ? error.message : DEFAULT_MESSAGE,
  };
  const retryAfter = retryAfterOf(response.headers);
  if (retryAfter !== undefined) fields.retryAfter = retryAfter;
  if (typeof error.remaining === "number") fields.remaining = error.remaining;
  return new ApiError(fields);
}
