// GET /v1/realtime: the WebSocket that tells a session's devices of new inbox items and relays ephemeral
// (typing) frames between the devices of a chat.
import type { IncomingMessage, Server } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type RawData, type WebSocket } from "ws";
import { listedDevices } from "./chat-access.ts";
import type { Clock } from "./clock.ts";
import { authenticate } from "./auth.ts";
import { errorReply, ServiceError } from "./http.ts";
import { frameText, readClientFrame, type EphemeralFrame, type ServerFrame } from "./realtime-frames.ts";
import type { SessionRecord, Store } from "./store.ts";

export const REALTIME_PATH = "/v1/realtime";
/** Frames longer than this close the socket; up to it, too long ones are only ignored. */
const MAX_RECEIVED_BYTES = 64 * 1024;

export interface Connection {
  socket: WebSocket;
  session: SessionRecord;
  /** The devices the socket serves: the session's device of the account and of its personas, as they were at connect. */
  deviceIds: Set<string>;
  /** How many frames of each type the socket was sent. */
  sent: Map<ServerFrame["type"], number>;
}

const unavailable = () => new ServiceError(503, "unavailable", "The service is busy. Try again in a moment.");

/** Answers an upgrade request with the service's error body and drops the connection. */
function refuse(socket: Duplex, error: ServiceError): void {
  const reply = errorReply(error);
  const body = JSON.stringify(reply.body);
  const headers = [
    `HTTP/1.1 ${error.status} ${error.code}`,
    "Content-Type: application/json",
    `Content-Length: ${Buffer.byteLength(body)}`,
    "Cache-Control: no-store",
    "Connection: close",
  ];
  socket.end(`${headers.join("\r\n")}\r\n\r\n${body}`);
}

export class RealtimeHub {
  private readonly server = new WebSocketServer({ noServer: true, maxPayload: MAX_RECEIVED_BYTES });
  private readonly connections = new Set<Connection>();
  private refusals = 0;

  constructor(
    private readonly store: Store,
    private readonly clock: Clock,
  ) {
    store.inbox.onAppend((deviceId) => this.sendToDevices(new Set([deviceId]), { type: "inbox" }));
  }

  attach(server: Server): void {
    server.on("upgrade", (request: IncomingMessage, socket: Duplex, head: Buffer) => this.upgrade(request, socket, head));
  }

  /** The open connections, oldest first. */
  list(): Connection[] {
    return [...this.connections];
  }

  /** Refuses the next `count` upgrades with 503. */
  refuseNext(count: number): void {
    this.refusals = count;
  }

  /** Sends the frame to every connection the filter picks; answers how many got it. */
  broadcast(frame: ServerFrame, pick: (connection: Connection) => boolean = () => true): number {
    const chosen = this.list().filter(pick);
    for (const connection of chosen) {
      connection.socket.send(frameText(frame));
      connection.sent.set(frame.type, (connection.sent.get(frame.type) ?? 0) + 1);
    }
    return chosen.length;
  }

  /** Closes the connections the filter picks (code 1000); answers how many. */
  close(pick: (connection: Connection) => boolean = () => true): number {
    const chosen = this.list().filter(pick);
    for (const connection of chosen) connection.socket.close(1000, "Closed by the service");
    return chosen.length;
  }

  /** Ends every connection at once (the service is stopping). */
  terminate(): void {
    for (const connection of this.connections) connection.socket.terminate();
    this.refusals = 0;
  }

  private upgrade(request: IncomingMessage, socket: Duplex, head: Buffer): void {
    const path = new URL(request.url ?? "/", "http://service.invalid").pathname;
    if (path !== REALTIME_PATH) return refuse(socket, new ServiceError(404, "not_found", "Not found."));
    if (this.refusals > 0) {
      this.refusals -= 1;
      return refuse(socket, unavailable());
    }
    let session: SessionRecord;
    try {
      session = authenticate(request, this.store).session;
    } catch (error) {
      if (error instanceof ServiceError) return refuse(socket, error);
      throw error;
    }
    this.server.handleUpgrade(request, socket, head, (ws) => this.open(ws, session));
  }

  private open(socket: WebSocket, session: SessionRecord): void {
    const identities = [session.accountId, ...this.store.personas.personasOf(session.accountId).map((p) => p.id)];
    const deviceIds = new Set(
      identities.flatMap((identity) => this.store.devices.deviceOf(session.id, identity)?.id ?? []),
    );
    const connection: Connection = { socket, session, deviceIds, sent: new Map() };
    this.connections.add(connection);
    this.store.presence.connect(session.accountId);
    socket.on("message", (data: RawData, isBinary: boolean) => {
      if (!isBinary) this.relay(connection, data.toString("utf8"));
    });
    socket.on("close", () => {
      this.connections.delete(connection);
      this.store.presence.disconnect(session.accountId, this.clock.now());
    });
    socket.on("error", () => socket.terminate());
  }

  /** Passes an ephemeral frame from a listed device the socket serves to the chat's other listed devices. */
  private relay(from: Connection, text: string): void {
    const frame = readClientFrame(text);
    const chat = frame && this.store.chats.get(frame.chatId);
    if (!frame || !chat) return;
    const listed = listedDevices(this.store, chat).filter((device) => chat.members.includes(device.identity));
    const sender = listed.find((device) => from.deviceIds.has(device.id));
    if (!sender) return;
    const targets = new Set(listed.filter((device) => device.id !== sender.id).map((device) => device.id));
    const relayed: EphemeralFrame = { type: "ephemeral", chatId: frame.chatId, payload: frame.payload };
    this.sendToDevices(targets, relayed, from);
  }

  /** Sends the frame once to each connection serving one of the devices, never to `except`. */
  private sendToDevices(deviceIds: Set<string>, frame: ServerFrame, except?: Connection): void {
    this.broadcast(
      frame,
      (connection) => connection !== except && [...connection.deviceIds].some((deviceId) => deviceIds.has(deviceId)),
    );
  }
}
