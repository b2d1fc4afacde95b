// A fake of the shell behind the IPC transport for the API and session tests: a keychain, a log
// of own commands, chosen command failures, an HTTP handler in place of the HTTP bridge, and event
// listeners whose registration can be held back.
import type { Callback, Transport } from "../../shell/transport";

export interface Command {
  command: string;
  args: Record<string, unknown>;
}

export type HttpHandler = (request: Request) => Response | Promise<Response>;

interface EventListen {
  event: string;
  handler: number;
}

export class FakeShell implements Transport {
  keychain: string | null = null;
  /** Own commands and plug-in commands other than the HTTP bridge's and the event module's. */
  commands: Command[] = [];
  /** Rejections by command: the shell's text, or any other value to reach the page's code as it is. */
  failures = new Map<string, unknown>();
  /** Every request that reached the fake HTTP bridge. */
  requests: Request[] = [];
  http: HttpHandler = () => new Response(null, { status: 404 });
  /** Called with each command before it is answered, to look at the page's state at that moment. */
  onCommand: (command: Command) => void = () => undefined;
  holdListens = false;

  private callbacks = new Map<number, Callback>();
  private nextId = 1;
  private pendingRequests = new Map<number, Request>();
  private bodies = new Map<number, Uint8Array>();
  private listens = new Map<number, EventListen>();
  private heldListens: (() => void)[] = [];

  reset(): void {
    this.keychain = null;
    this.commands = [];
    this.failures = new Map<string, unknown>();
    this.requests = [];
    this.http = () => new Response(null, { status: 404 });
    this.onCommand = () => undefined;
    this.holdListens = false;
    this.callbacks.clear();
    this.pendingRequests.clear();
    this.bodies.clear();
    this.listens.clear();
    this.heldListens = [];
  }

  transformCallback(fn: Callback): number {
    const id = this.nextId++;
    this.callbacks.set(id, fn);
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  async invoke(command: string, args: Record<string, unknown>, body?: Uint8Array): Promise<unknown> {
    if (command.startsWith("plugin:http|")) return this.httpCommand(command, args, body);
    if (command === "plugin:event|listen") return this.listen(args as unknown as EventListen);
    if (command === "plugin:event|unlisten") {
      this.listens.delete(args.eventId as number);
      return null;
    }
    const entry = { command, args };
    this.commands.push(entry);
    this.onCommand(entry);
    const failure = this.failures.get(command);
    if (this.failures.has(command)) throw failure;
    switch (command) {
      case "token_get":
        return this.keychain;
      case "token_set":
        this.keychain = args.token as string;
        return null;
      case "token_clear":
        this.keychain = null;
        return null;
      default:
        return null;
    }
  }

  /** Delivers an event to every registered listener. */
  emit(event: string, payload: unknown): void {
    for (const [id, listen] of this.listens) {
      if (listen.event === event) this.callbacks.get(listen.handler)?.({ event, id, payload });
    }
  }

  completeListens(): void {
    for (const register of this.heldListens.splice(0)) register();
  }

  listenerCount(event: string): number {
    return [...this.listens.values()].filter((l) => l.event === event && this.callbacks.has(l.handler)).length;
  }

  commandNames(): string[] {
    return this.commands.map((c) => c.command);
  }

  private listen(listen: EventListen): Promise<number> {
    const id = this.nextId++;
    return new Promise((resolve) => {
      const register = () => {
        this.listens.set(id, { event: listen.event, handler: listen.handler });
        resolve(id);
      };
      if (this.holdListens) this.heldListens.push(register);
      else register();
    });
  }

  private async httpCommand(command: string, args: Record<string, unknown>, body?: Uint8Array): Promise<unknown> {
    switch (command) {
      case "plugin:http|fetch": {
        const config = args.clientConfig as { method: string; url: string; headers: [string, string][] };
        const rid = this.nextId++;
        const request = new Request(config.url, {
          method: config.method,
          headers: config.headers,
          ...(body ? { body: new Uint8Array(body) } : {}),
        });
        this.pendingRequests.set(rid, request);
        return rid;
      }
      case "plugin:http|fetch_send": {
        const request = this.pendingRequests.get(args.rid as number);
        if (!request) throw "unknown request";
        this.pendingRequests.delete(args.rid as number);
        this.requests.push(request.clone());
        let response: Response;
        try {
          response = await this.http(request);
        } catch (failure) {
          throw failure instanceof Error ? failure.message : String(failure);
        }
        const rid = this.nextId++;
        this.bodies.set(rid, new Uint8Array(await response.arrayBuffer()));
        const headers: [string, string][] = [];
        response.headers.forEach((value, name) => headers.push([name, value]));
        return { status: response.status, statusText: response.statusText, url: request.url, headers, rid };
      }
      case "plugin:http|fetch_read_body": {
        const bytes = this.bodies.get(args.rid as number) ?? new Uint8Array();
        this.bodies.delete(args.rid as number);
        return { data: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), done: true };
      }
      default:
        return null;
    }
  }
}

export const json = (status: number, body: unknown, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json", ...headers } });

export const errorBody = (status: number, code: string, message = `${code} happened`, headers: Record<string, string> = {}) =>
  json(status, { error: { code, message } }, headers);

/** One fake shell for a test file, installed as the transport. */
export async function installFakeShell(): Promise<FakeShell> {
  const { setTransport } = await import("../../shell/transport");
  const shell = new FakeShell();
  setTransport(shell);
  return shell;
}
