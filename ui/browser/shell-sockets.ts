// The fake shells' call sockets. A page's bootstrap opens one WebSocket on its own origin (the page
// policy admits no other), at /.fake-shell/<shell>/<document>; the page server of this process hands
// it to the fake shell it names. Bytes cross it as they are, without a text encoding.
import { randomBytes } from "node:crypto";
import type { IncomingMessage } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type WebSocket } from "ws";

const PATH = /^\/\.fake-shell\/([0-9a-f]{32})\/([0-9a-z]{1,64})$/;
/** The largest call: a 64 MiB request body with its arguments. */
const MAX_CALL_BYTES = 65 * 1024 * 1024;

type Accept = (socket: WebSocket, document: string) => void;

const server = new WebSocketServer({ noServer: true, maxPayload: MAX_CALL_BYTES });
const shells = new Map<string, Accept>();

/** Registers a shell's sockets; answers the id its bootstrap names them by. */
export function registerShell(accept: Accept): string {
  const id = randomBytes(16).toString("hex");
  shells.set(id, accept);
  return id;
}

/** A page server's upgrade: a call socket of a registered shell is handed to it, anything else is dropped. */
export function handOverShellSocket(request: IncomingMessage, socket: Duplex, head: Buffer): void {
  const [, shell, document] = PATH.exec(new URL(request.url ?? "/", "http://127.0.0.1").pathname) ?? [];
  const accept = shell === undefined ? undefined : shells.get(shell);
  if (!accept || document === undefined) {
    socket.destroy();
    return;
  }
  server.handleUpgrade(request, socket, head, (opened) => accept(opened, document));
}
