// Sockets through the shell's WebSocket bridge.
import { invoke } from "./invoke";
import { transport } from "./transport";

export type SocketMessage =
  | { type: "Text"; data: string }
  | { type: "Binary"; data: number[] }
  | { type: "Close"; data: { code: number; reason: string } | null };

export type SocketListener = (message: SocketMessage) => void;

export interface ConnectConfig {
  headers?: [string, string][] | Record<string, string>;
}

const DISCONNECT = { type: "Close", data: { code: 1000, reason: "Disconnected by client" } } as const;

export class ShellSocket {
  private readonly listeners = new Set<SocketListener>();
  /** Messages that came before the first listener. */
  private backlog: SocketMessage[] = [];

  /** @internal */
  constructor(readonly id: number) {}

  /** @internal */
  receive(message: SocketMessage): void {
    if (this.listeners.size === 0) {
      this.backlog.push(message);
      return;
    }
    for (const listener of [...this.listeners]) listener(message);
  }

  /** Adds a listener; the first one also gets what arrived before it. Returns its removal. */
  addListener(listener: SocketListener): () => void {
    this.listeners.add(listener);
    for (const message of this.backlog.splice(0)) listener(message);
    return () => {
      this.listeners.delete(listener);
    };
  }

  send(message: string | SocketMessage): Promise<void> {
    const framed = typeof message === "string" ? { type: "Text", data: message } : message;
    return invoke("plugin:websocket|send", { id: this.id, message: framed }).then(() => undefined);
  }

  /** Closes the socket with code 1000 and the reason "Disconnected by client". */
  disconnect(): Promise<void> {
    return this.send(DISCONNECT);
  }
}

export async function connect(url: string, config: ConnectConfig = {}): Promise<ShellSocket> {
  const shell = transport();
  let socket: ShellSocket | null = null;
  const early: SocketMessage[] = [];
  const onMessage = shell.transformCallback((payload) => {
    const message = payload as SocketMessage;
    if (socket) socket.receive(message);
    else early.push(message);
    if (message.type === "Close") shell.unregisterCallback(onMessage);
  });
  const headers = Array.isArray(config.headers) ? config.headers : Object.entries(config.headers ?? {});
  let id: number;
  try {
    id = await invoke<number>("plugin:websocket|connect", { url, onMessage, config: { headers } });
  } catch (failure) {
    shell.unregisterCallback(onMessage);
    throw failure;
  }
  socket = new ShellSocket(id);
  for (const message of early) socket.receive(message);
  return socket;
}
