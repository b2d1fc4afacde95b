// Injected failures of the test service: the next matching requests get a chosen answer, are
// answered late, or have their connection dropped.
import { badRequest, type Reply } from "../http.ts";

export interface Fault {
  method?: string;
  path: string;
  /** How many matching requests it hits; then it is gone. */
  times: number;
  /** Destroy the connection without an answer. */
  drop: boolean;
  /** Wait this long before answering. */
  delayMs: number;
  /** The answer's status; without one (and without drop) the request is only delayed. */
  status?: number;
  /** A raw body (e.g. HTML); when absent the error body is sent. */
  rawBody?: string;
  code?: string;
  message?: string;
  remaining?: unknown;
  retryAfter?: string;
}

export type FaultOutcome = { delayMs: number } & ({ drop: true } | { drop: false; reply?: Reply });

export function parseFault(body: Record<string, unknown>): Fault {
  const text = (key: string) => (typeof body[key] === "string" ? (body[key] as string) : undefined);
  const path = text("path");
  if (!path?.startsWith("/")) throw badRequest("A fault needs a path.");
  const delayMs = typeof body.delayMs === "number" ? body.delayMs : 0;
  if (!Number.isFinite(delayMs) || delayMs < 0 || delayMs > 60_000) throw badRequest("delayMs is 0 to 60000.");
  const onlyDelay = body.status === undefined && delayMs > 0 && body.drop !== true;
  const status = typeof body.status === "number" ? body.status : 500;
  if (!Number.isInteger(status) || status < 100 || status > 599) throw badRequest("Bad status.");
  const times = typeof body.times === "number" && body.times > 0 ? Math.floor(body.times) : 1;
  const fault: Fault = { path, times, drop: body.drop === true, delayMs };
  if (!onlyDelay) fault.status = status;
  const method = text("method");
  if (method) fault.method = method.toUpperCase();
  const rawBody = text("rawBody");
  if (rawBody !== undefined) fault.rawBody = rawBody;
  const code = text("code");
  if (code !== undefined) fault.code = code;
  const message = text("message");
  if (message !== undefined) fault.message = message;
  if ("remaining" in body) fault.remaining = body.remaining;
  if (body.retryAfter !== undefined) fault.retryAfter = String(body.retryAfter);
  return fault;
}

export class Faults {
  private faults: Fault[] = [];

  add(fault: Fault): void {
    this.faults.push(fault);
  }

  clear(): void {
    this.faults = [];
  }

  /** The outcome of the first fault matching the request, which uses up one of its hits. */
  take(method: string, path: string): FaultOutcome | undefined {
    const at = this.faults.findIndex((f) => f.path === path && (f.method === undefined || f.method === method));
    const fault = this.faults[at];
    if (!fault) return undefined;
    fault.times -= 1;
    if (fault.times === 0) this.faults.splice(at, 1);
    const { delayMs } = fault;
    if (fault.drop) return { delayMs, drop: true };
    if (fault.status === undefined) return { delayMs, drop: false };
    const headers: Record<string, string> = {};
    if (fault.retryAfter !== undefined) headers["Retry-After"] = fault.retryAfter;
    if (fault.rawBody !== undefined) {
      headers["Content-Type"] = "text/html; charset=utf-8";
      return { delayMs, drop: false, reply: { status: fault.status, body: fault.rawBody, headers } };
    }
    const error: Record<string, unknown> = {
      code: fault.code ?? "injected",
      message: fault.message ?? "Injected failure.",
    };
    if (fault.remaining !== undefined) error.remaining = fault.remaining;
    return { delayMs, drop: false, reply: { status: fault.status, body: { error }, headers } };
  }
}
