// Request and response plumbing shared by the resources: JSON bodies, the error body, routing.
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Readable } from "node:stream";
import type { components } from "../../docs/api/schema.d.ts";

export type ErrorBody = components["schemas"]["ErrorBody"];

const MAX_BODY_BYTES = 1 << 20;

/** A failure answered with the service's error body. */
export class ServiceError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
    readonly extra: { remaining?: number; retryAfter?: number } = {},
  ) {
    super(message);
  }
}

export const unauthorized = () => new ServiceError(401, "unauthorized", "Your session has ended. Please sign in again.");
export const badRequest = (message: string) => new ServiceError(400, "bad_request", message);

export interface Request {
  method: string;
  path: string;
  headers: IncomingMessage["headers"];
  /** The parsed JSON body; undefined when the request has none or the route takes raw bytes. */
  body: unknown;
  /** The raw body of a route that takes bytes ("application/octet-stream"). */
  bytes?: Buffer;
  /** The values of the route's "{name}" segments, percent-decoded. */
  params: Record<string, string>;
  /** The query string's parameters. */
  query: URLSearchParams;
}

/** `stream`: a body sent as it is read (in place of `body`). */
export type Reply = { status: number; body?: unknown; headers?: Record<string, string>; stream?: Readable };
export type Handler = (request: Request) => Reply | Promise<Reply>;

export const ok = (body: unknown): Reply => ({ status: 200, body });
export const noContent = (): Reply => ({ status: 204 });

export interface RouteOptions {
  /** The route takes an "application/octet-stream" body of at most this many bytes in place of JSON. */
  rawBodyBytes?: number;
}

interface Route extends RouteOptions {
  method: string;
  segments: string[];
  handler: Handler;
}

export interface RouteMatch extends RouteOptions {
  handler: Handler;
  params: Record<string, string>;
}

const isParameter = (segment: string) => segment.startsWith("{") && segment.endsWith("}");

/** Routes by method and path; a "{name}" segment matches one non-empty path segment. */
export class Router {
  private routes: Route[] = [];

  add(method: string, path: string, handler: Handler, options: RouteOptions = {}): this {
    this.routes.push({ method, segments: path.split("/"), handler, ...options });
    return this;
  }

  /** The handler for the method and path, exact segments taking precedence over parameters. */
  find(method: string, path: string): RouteMatch | undefined {
    let best: { match: RouteMatch; exact: number } | undefined;
    for (const route of this.routes) {
      if (route.method !== method) continue;
      const params = matchSegments(route.segments, path.split("/"));
      if (!params) continue;
      const exact = route.segments.filter((segment) => !isParameter(segment)).length;
      if (!best || exact > best.exact) best = { match: { handler: route.handler, params, rawBodyBytes: route.rawBodyBytes }, exact };
    }
    return best?.match;
  }

  hasPath(path: string): boolean {
    const segments = path.split("/");
    return this.routes.some((route) => matchSegments(route.segments, segments) !== undefined);
  }
}

function matchSegments(pattern: string[], segments: string[]): Record<string, string> | undefined {
  if (pattern.length !== segments.length) return undefined;
  const params: Record<string, string> = {};
  for (const [index, part] of pattern.entries()) {
    const segment = segments[index]!;
    if (!isParameter(part)) {
      if (part !== segment) return undefined;
      continue;
    }
    if (segment === "") return undefined;
    try {
      params[part.slice(1, -1)] = decodeURIComponent(segment);
    } catch {
      return undefined;
    }
  }
  return params;
}

async function readAll(request: IncomingMessage, limit: number): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    size += (chunk as Buffer).length;
    if (size > limit) throw new ServiceError(413, "too_large", "The request is too large.");
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

/** The raw body of a bytes route: "application/octet-stream" of at most `limit` bytes. */
export async function readBytes(request: IncomingMessage, limit: number): Promise<Buffer> {
  const type = (request.headers["content-type"] ?? "").split(";")[0]!.trim().toLowerCase();
  if (type !== "application/octet-stream") {
    request.resume();
    throw new ServiceError(415, "unsupported_media_type", "The body must be application/octet-stream.");
  }
  return readAll(request, limit);
}

export async function readBody(request: IncomingMessage): Promise<unknown> {
  const body = await readAll(request, MAX_BODY_BYTES);
  if (body.length === 0) return undefined;
  try {
    return JSON.parse(body.toString("utf8"));
  } catch {
    throw badRequest("The request body is not valid JSON.");
  }
}

export function errorReply(error: ServiceError): Reply {
  const body: ErrorBody = { error: { code: error.code, message: error.message } };
  if (error.extra.remaining !== undefined) body.error.remaining = error.extra.remaining;
  const headers: Record<string, string> = {};
  if (error.extra.retryAfter !== undefined) headers["Retry-After"] = String(error.extra.retryAfter);
  return { status: error.status, body, headers };
}

export function send(response: ServerResponse, reply: Reply): void {
  const headers: Record<string, string> = { "Cache-Control": "no-store", ...reply.headers };
  if (reply.stream) {
    response.writeHead(reply.status, headers);
    reply.stream.on("error", () => response.destroy()).pipe(response);
    return;
  }
  if (reply.body === undefined) {
    response.writeHead(reply.status, headers).end();
    return;
  }
  const raw = typeof reply.body === "string" || Buffer.isBuffer(reply.body);
  const text = raw ? (reply.body as string | Buffer) : JSON.stringify(reply.body);
  headers["Content-Type"] ??= "application/json";
  // A whole body goes with its length, as one block rather than in chunked framing.
  headers["Content-Length"] = String(Buffer.byteLength(text));
  response.writeHead(reply.status, headers).end(text);
}

/** A JSON object body, or a 400. */
export function objectBody(request: Request): Record<string, unknown> {
  const body = request.body;
  if (typeof body !== "object" || body === null || Array.isArray(body)) throw badRequest("A JSON object is expected.");
  return body as Record<string, unknown>;
}
