// The fake shells' ways into the test process on a page's own origin (the page policy admits no
// other): a document's call socket at /.fake-shell/<shell>/<document>, and the byte path at
// /.fake-shell/<shell>/bytes/<token>, where a document fetches a large binary result once. The page
// server of this process hands both to the fake shell they name. Bytes cross them as they are.
import { randomBytes } from "node:crypto";
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type WebSocket } from "ws";

const SOCKET_PATH = /^\/\.fake-shell\/([0-9a-f]{32})\/([0-9a-z]{1,64})$/;
const BYTES_PATH = /^\/\.fake-shell\/([0-9a-f]{32})\/bytes\/([0-9a-f]{32})$/;
/** The largest call: a 64 MiB request body with its arguments. */
const MAX_CALL_BYTES = 65 * 1024 * 1024;

export interface ShellEnds {
  /** Takes a document's call socket. */
  accept(socket: WebSocket, document: string): void;
  /** The bytes held for the token, which it gives up. */
  take(token: string): Uint8Array | undefined;
}

const server = new WebSocketServer({ noServer: true, maxPayload: MAX_CALL_BYTES });
const shells = new Map<string, ShellEnds>();

/** Registers a shell's ends; answers the id its bootstrap names them by. */
export function registerShell(ends: ShellEnds): string {
  const id = randomBytes(16).toString("hex");
  shells.set(id, ends);
  return id;
}

/** A token for bytes held for the byte path. */
export const bytesToken = () => randomBytes(16).toString("hex");

const pathOf = (request: IncomingMessage) => new URL(request.url ?? "/", "http://127.0.0.1").pathname;

/** A page server's upgrade: a call socket of a registered shell is handed to it, anything else is dropped. */
export function handOverShellSocket(request: IncomingMessage, socket: Duplex, head: Buffer): void {
  const [, shell, document] = SOCKET_PATH.exec(pathOf(request)) ?? [];
  const ends = shell === undefined ? undefined : shells.get(shell);
  if (!ends || document === undefined) {
    socket.destroy();
    return;
  }
  server.handleUpgrade(request, socket, head, (opened) => ends.accept(opened, document));
}

/** Answers a GET on the byte path (404 for a token it does not hold); false for any other request. */
export function answerShellBytes(request: IncomingMessage, response: ServerResponse): boolean {
  const [, shell, token] = BYTES_PATH.exec(pathOf(request)) ?? [];
  if (shell === undefined || token === undefined) return false;
  const bytes = request.method === "GET" ? shells.get(shell)?.take(token) : undefined;
  if (!bytes) response.writeHead(404).end();
  else response.writeHead(200, { "Content-Type": "application/octet-stream", "Cache-Control": "no-store" }).end(bytes);
  return true;
}
