// A fake of the shell side of the IPC transport for browser tests. It installs window.__SHELL__
// into every document exactly as the shell's bootstrap does (invoke, transformCallback,
// unregisterCallback, _deliver, os), so everything above it in the page runs for real. Calls reach
// this object in the test process, so its keychain survives page loads and the test can inspect and
// change it. Command admission and error texts follow docs/ipc.md.
import { randomBytes } from "node:crypto";
import type { BrowserContext, Page } from "playwright-core";
import type { WebSocket as CallSocket } from "ws";
// @ts-expect-error: the generator is plain JavaScript without type declarations.
import { allowedCommands } from "../../tools/generate-context.mjs";
import { BodyAhead } from "./body-ahead";
import { ConnectionSlots } from "./connection-slots";
import { bytesToken, registerShell } from "./shell-sockets";

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
type Args = Record<string, Json | undefined>;
/** The document a call came from, and its page. */
interface Caller {
  page: Page;
  document: string;
}
/** A result with bytes, which reach the page as its `data`. */
class BinaryResult {
  constructor(
    readonly value: Json,
    readonly bytes: Uint8Array,
  ) {}
}
type Handler = (args: Args, body: Uint8Array<ArrayBuffer> | null, caller: Caller) => Json | BinaryResult | Promise<Json | BinaryResult>;

interface Reply {
  ok: boolean;
  value?: Json;
  error?: string;
  /** A binary result, which reaches the page as `data`: after the reply on the call socket, or from the byte path. */
  binary?: true;
  /** The byte path's token of a binary result larger than `INLINE_BYTES`. */
  body?: string;
}

/** A call's JSON text on the socket: its command, its argument text and whether a body follows. */
interface Call {
  command: string;
  args: string;
  body: boolean;
}

interface Answer {
  reply: Reply;
  bytes?: Uint8Array;
}

/** A frame's head: the call number and the byte length of the JSON text that follows it. */
const FRAME_HEAD_BYTES = 8;
/**
 * The largest binary result that follows its reply on the call socket; a larger one is fetched from
 * the byte path, which the browser does not copy into its event stream to this process.
 */
const INLINE_BYTES = 16 * 1024;

/** The frame answering a call: its head, the reply's JSON text, then the bytes of a binary result. */
function answerFrame(number: number, { reply, bytes }: Answer): Buffer {
  const text = Buffer.from(JSON.stringify(reply));
  const frame = Buffer.allocUnsafe(FRAME_HEAD_BYTES + text.length + (bytes?.length ?? 0));
  frame.writeUInt32LE(number, 0);
  frame.writeUInt32LE(text.length, 4);
  text.copy(frame, FRAME_HEAD_BYTES);
  if (bytes) frame.set(bytes, FRAME_HEAD_BYTES + text.length);
  return frame;
}

/** Connections the shell's HTTP bridge opens to its host. */
const CONNECTIONS_PER_HOST = 16;

const OWN_COMMANDS = new Set([
  "notify",
  "set_badge",
  "token_get",
  "token_set",
  "token_clear",
  "vault_key",
  "update_check",
  "update_status",
  "update_install",
]);

function grantedCommands(): Set<string> {
  return new Set((allowedCommands() as Array<{ name: string }>).map((entry) => entry.name));
}

class CommandError extends Error {}

function required<T extends Json>(command: string, args: Args, key: string, check: (value: Json) => value is T, what: string): T {
  const value = args[key];
  if (value === undefined) {
    throw new CommandError(`invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`);
  }
  if (!check(value)) throw new CommandError(`invalid args \`${key}\` for command \`${command}\`: expected ${what}`);
  return value;
}
const isString = (value: Json): value is string => typeof value === "string";
const isCount = (value: Json): value is number => Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 0xffffffff;

interface DeliveringWindow {
  __SHELL__: { _deliver(id: number, payload: unknown): void };
}

interface Listener {
  page: Page;
  document: string;
  event: string;
  handler: number;
}

interface Socket {
  page: Page;
  document: string;
  socket: WebSocket;
}

interface PendingFetch {
  url: string;
  init: RequestInit;
  controller: AbortController;
}

export interface FakeShellOptions {
  /** The API base the HTTP bridge admits ("https://host:port"); other origins are refused. */
  apiBase?: string;
  /**
   * Where requests to the API base are carried ("https://host:port"): a test service on a port of
   * its own, while the pages keep naming their built-in API base. Default: the API base itself.
   */
  serviceOrigin?: string;
  version?: string;
}

export class FakeShell {
  /** The OS keychain: accounts "refresh-token" and "vault-key". */
  readonly keychain = new Map<string, string>();
  /** Every call, in order, with its parsed arguments. */
  readonly calls: Array<{ command: string; args: Args }> = [];
  readonly notifications: Array<{ title: string; body?: string }> = [];
  badge: number | null = null;
  autostart = false;
  updateStatus: Json = null;

  private readonly granted = grantedCommands();
  private readonly failures = new Map<string, string>();
  private readonly listeners = new Map<number, Listener>();
  private readonly documents = new WeakMap<Page, string>();
  private readonly pageOf = new Map<string, Page>();
  /** Binary results waiting on the byte path, by token. */
  private readonly held = new Map<string, { document: string; bytes: Uint8Array }>();
  private readonly sockets = new Map<number, Socket>();
  private readonly fetches = new Map<number, PendingFetch>();
  private readonly bodies = new Map<number, BodyAhead>();
  private readonly connections = new ConnectionSlots(CONNECTIONS_PER_HOST);
  private nextId = 1;
  private readonly apiBase: URL;
  private readonly serviceOrigin: URL | undefined;
  private readonly version: string;
  private readonly handlers: Record<string, Handler>;

  constructor(options: FakeShellOptions = {}) {
    this.apiBase = new URL(options.apiBase ?? "https://localhost:8443");
    this.serviceOrigin = options.serviceOrigin === undefined ? undefined : new URL(options.serviceOrigin);
    this.version = options.version ?? "0.1.13";
    this.handlers = {
      notify: (args) => {
        const title = required("notify", args, "title", isString, "a string");
        const body = args.body;
        this.notifications.push(typeof body === "string" ? { title, body } : { title });
        return null;
      },
      set_badge: (args) => {
        this.badge = required("set_badge", args, "count", isCount, "a u32");
        return null;
      },
      token_get: () => this.keychain.get("refresh-token") ?? null,
      token_set: (args) => {
        const token = required("token_set", args, "token", isString, "a string");
        const length = Buffer.byteLength(token, "utf8");
        if (length < 1 || length > 512) throw new CommandError("bad token");
        this.keychain.set("refresh-token", token);
        return null;
      },
      token_clear: () => {
        this.keychain.delete("refresh-token");
        return null;
      },
      vault_key: () => {
        if (!this.keychain.has("vault-key")) this.keychain.set("vault-key", randomBytes(32).toString("base64"));
        return this.keychain.get("vault-key") ?? null;
      },
      update_check: () => null,
      update_status: () => this.updateStatus,
      update_install: () => {
        throw new CommandError("no update is ready");
      },
      "plugin:app|version": () => this.version,
      "plugin:autostart|enable": () => {
        this.autostart = true;
        return null;
      },
      "plugin:autostart|disable": () => {
        this.autostart = false;
        return null;
      },
      "plugin:autostart|is_enabled": () => this.autostart,
      "plugin:deep-link|get_current": () => null,
      "plugin:opener|open_url": (args) => {
        const url = required("plugin:opener|open_url", args, "url", isString, "a string");
        if (!/^(https?:|mailto:)/i.test(url)) throw new CommandError(`url not allowed on the configured scope: ${url}`);
        return null;
      },
      "plugin:event|listen": (args, _body, { page, document }) => {
        const event = required("plugin:event|listen", args, "event", isString, "a string");
        const handler = required("plugin:event|listen", args, "handler", isCount, "a callback id");
        const id = this.nextId++;
        this.listeners.set(id, { page, document, event, handler });
        return id;
      },
      "plugin:event|unlisten": (args) => {
        this.listeners.delete(required("plugin:event|unlisten", args, "eventId", isCount, "an event id"));
        return null;
      },
      "plugin:resources|close": () => null,
      "plugin:websocket|connect": (args, _body, caller) => this.socketConnect(args, caller),
      "plugin:websocket|send": (args) => this.socketSend(args),
      "plugin:http|fetch": (args, body) => this.fetchOpen(args, body),
      "plugin:http|fetch_send": (args) => this.fetchSend(args),
      "plugin:http|fetch_read_body": (args) => this.readBody(args),
      "plugin:http|fetch_cancel": (args) => {
        const rid = required("plugin:http|fetch_cancel", args, "rid", isCount, "a resource id");
        this.fetches.get(rid)?.controller.abort();
        this.fetches.delete(rid);
        return null;
      },
      "plugin:http|fetch_cancel_body": (args) => {
        const rid = required("plugin:http|fetch_cancel_body", args, "rid", isCount, "a resource id");
        this.bodies.get(rid)?.cancel();
        this.bodies.delete(rid);
        return null;
      },
    };
  }

  /** Makes every later call of a command fail with the text (e.g. a keychain error), until cleared. */
  failWith(command: string, text: string | null): void {
    if (text === null) this.failures.delete(command);
    else this.failures.set(command, text);
  }

  callsOf(command: string): Args[] {
    return this.calls.filter((call) => call.command === command).map((call) => call.args);
  }

  /** Delivers an event to the listeners of the page's current document. */
  async emit(page: Page, event: string, payload: Json): Promise<void> {
    const current = this.documents.get(page);
    for (const [id, listener] of this.listeners) {
      if (listener.page !== page || listener.event !== event || listener.document !== current) continue;
      await this.post(page, listener.handler, { event, id, payload });
    }
  }

  /**
   * Installs the bootstrap into every document of the context. Each document makes itself known
   * through a binding as it starts, then calls on a socket of its own origin: its pages must be
   * served by `servePages` of this process.
   */
  async install(context: BrowserContext): Promise<void> {
    const shell = registerShell({
      accept: (socket, document) => this.acceptCalls(socket, document),
      take: (token) => {
        const bytes = this.held.get(token)?.bytes;
        this.held.delete(token);
        return bytes;
      },
    });
    await context.exposeBinding("__velmorFakeShell", ({ page }, document: string) => {
      if (this.documents.get(page) !== document) this.dropDocument(page);
      this.documents.set(page, document);
      this.pageOf.set(document, page);
    });
    await context.addInitScript({ content: bootstrap(shell) });
  }

  /** Answers the calls of a document's socket, each as soon as it is done. */
  private acceptCalls(socket: CallSocket, document: string): void {
    const page = this.pageOf.get(document);
    if (!page) {
      socket.close(1008, "unknown document");
      return;
    }
    socket.on("message", (data: Buffer, isBinary) => {
      const textBytes = isBinary && data.length >= FRAME_HEAD_BYTES ? data.readUInt32LE(4) : -1;
      if (textBytes < 0 || textBytes > data.length - FRAME_HEAD_BYTES) {
        socket.close(1002, "not a call");
        return;
      }
      const number = data.readUInt32LE(0);
      const text = data.subarray(FRAME_HEAD_BYTES, FRAME_HEAD_BYTES + textBytes);
      void this.call({ page, document }, text, data.subarray(FRAME_HEAD_BYTES + textBytes)).then((answer) => socket.send(answerFrame(number, answer)));
    });
  }

  private async call(caller: Caller, text: Buffer, body: Buffer): Promise<Answer> {
    let call: Partial<Call> | null = null;
    try {
      call = JSON.parse(text.toString("utf8")) as Partial<Call> | null;
    } catch {
      // refused below
    }
    if (typeof call?.command !== "string" || typeof call.args !== "string") return { reply: { ok: false, error: "IPC request refused" } };
    return this.answer(caller, call.command, call.args, call.body === true ? (new Uint8Array(body) as Uint8Array<ArrayBuffer>) : null);
  }

  private async answer(caller: Caller, command: string, argsText: string, body: Uint8Array<ArrayBuffer> | null): Promise<Answer> {
    const failed = (error: string): Answer => ({ reply: { ok: false, error } });
    let args: Args;
    try {
      args = JSON.parse(argsText) as Args;
    } catch {
      return failed(`invalid args for command \`${command}\`: not JSON`);
    }
    this.calls.push({ command, args });
    const bare = !command.startsWith("plugin:");
    if (bare && !OWN_COMMANDS.has(command)) return failed(`Command ${command} not found`);
    if (!this.granted.has(command)) return failed(`Command ${command} not allowed by ACL`);
    const failure = this.failures.get(command);
    if (failure !== undefined) return failed(failure);
    const handler = this.handlers[command];
    if (!handler) return failed(`fake shell: ${command} is not faked`);
    try {
      const result = await handler(args, body, caller);
      if (!(result instanceof BinaryResult)) return { reply: { ok: true, value: result } };
      if (result.bytes.length <= INLINE_BYTES) return { reply: { ok: true, value: result.value, binary: true }, bytes: result.bytes };
      const token = bytesToken();
      this.held.set(token, { document: caller.document, bytes: result.bytes });
      return { reply: { ok: true, value: result.value, binary: true, body: token } };
    } catch (error) {
      return failed(error instanceof CommandError ? error.message : String(error));
    }
  }

  /** A new document of the page: what the old one opened is gone, as in the shell. */
  private dropDocument(page: Page): void {
    const old = this.documents.get(page);
    if (old !== undefined) this.pageOf.delete(old);
    for (const [token, { document }] of this.held) if (document === old) this.held.delete(token);
    for (const [id, listener] of this.listeners) if (listener.page === page) this.listeners.delete(id);
    for (const [id, socket] of this.sockets) {
      if (socket.page !== page) continue;
      this.sockets.delete(id);
      socket.socket.close();
    }
  }

  /** Hands a payload to a page callback, as the shell's `_deliver` does. */
  private post(page: Page, callback: number, payload: Json): Promise<void> {
    return page.evaluate(
      ({ handler, message }) => (window as unknown as DeliveringWindow).__SHELL__._deliver(handler, JSON.parse(message)),
      { handler: callback, message: JSON.stringify(payload) },
    );
  }

  /** Like `post`, without waiting; a page that has gone meanwhile drops it. */
  private deliver(page: Page, callback: number, payload: Json): void {
    this.post(page, callback, payload).catch(() => {});
  }

  private socketConnect(args: Args, { page, document }: Caller): Promise<number> {
    const raw = required("plugin:websocket|connect", args, "url", isString, "a string");
    const onMessage = required("plugin:websocket|connect", args, "onMessage", isCount, "a callback id");
    const url = this.checkScope(raw, this.socketScheme());
    const headers = (args.config as { headers?: Array<[string, string]> } | undefined)?.headers ?? [];
    // Node's WebSocket (undici) takes request headers beside the protocols.
    const socket = new WebSocket(this.routed(url, true), { headers: Object.fromEntries(headers) } as unknown as string[]);
    socket.binaryType = "arraybuffer";
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      let opened = false;
      socket.addEventListener("open", () => {
        opened = true;
        this.sockets.set(id, { page, document, socket });
        resolve(id);
      });
      socket.addEventListener("message", (event) => {
        const data = event.data as string | ArrayBuffer;
        this.deliver(page, onMessage, typeof data === "string" ? { type: "Text", data } : { type: "Binary", data: [...new Uint8Array(data)] });
      });
      const refused = () => reject(new CommandError(`WebSocket connection to ${url.href} failed`));
      // A refused handshake comes as an error without a close in Node's client.
      socket.addEventListener("error", () => {
        if (!opened) refused();
      });
      socket.addEventListener("close", (event) => {
        if (!opened) {
          refused();
          return;
        }
        if (this.sockets.delete(id)) this.deliver(page, onMessage, { type: "Close", data: { code: event.code, reason: event.reason } });
      });
    });
  }

  private socketSend(args: Args): null {
    const id = required("plugin:websocket|send", args, "id", isCount, "a connection id");
    const message = args.message as { type?: string; data?: Json } | undefined;
    const socket = this.sockets.get(id)?.socket;
    if (!socket) throw new CommandError("WebSocket connection closed");
    if (message?.type === "Text" && typeof message.data === "string") socket.send(message.data);
    else if (message?.type === "Close") {
      const close = message.data as { code?: number; reason?: string } | null;
      socket.close(close?.code ?? 1000, close?.reason ?? "");
    } else throw new CommandError("invalid args `message` for command `send`: expected a Text or Close message");
    return null;
  }

  private socketScheme(): string {
    return this.apiBase.protocol === "https:" ? "wss:" : "ws:";
  }

  /** The URL a request in scope is sent to: the same path on the service's own origin. */
  private routed(url: URL, socket = false): string {
    if (!this.serviceOrigin) return url.href;
    const target = new URL(url.pathname + url.search, this.serviceOrigin);
    if (socket) target.protocol = this.serviceOrigin.protocol === "https:" ? "wss:" : "ws:";
    return target.href;
  }

  private checkScope(raw: string, protocol = this.apiBase.protocol): URL {
    const refused = new CommandError(`url not allowed on the configured scope: ${raw}`);
    let url: URL;
    try {
      url = new URL(raw);
    } catch {
      throw refused;
    }
    if (url.protocol !== protocol || url.host !== this.apiBase.host || url.username || url.password) throw refused;
    return url;
  }

  private fetchOpen(args: Args, body: Uint8Array<ArrayBuffer> | null): number {
    const config = args.clientConfig as { method?: string; url?: string; headers?: Array<[string, string]> } | undefined;
    if (!config || typeof config.url !== "string") {
      throw new CommandError("invalid args `clientConfig` for command `fetch`: command fetch missing required key clientConfig");
    }
    const url = this.checkScope(config.url);
    const controller = new AbortController();
    const rid = this.nextId++;
    this.fetches.set(rid, {
      url: url.href,
      controller,
      init: { method: config.method ?? "GET", headers: config.headers ?? [], body: body ? new Blob([body]) : null, redirect: "manual", signal: controller.signal },
    });
    return rid;
  }

  private async fetchSend(args: Args): Promise<Json> {
    const rid = required("plugin:http|fetch_send", args, "rid", isCount, "a resource id");
    const pending = this.fetches.get(rid);
    if (!pending) throw new CommandError("Request cancelled");
    let url = pending.url;
    let response: Response;
    const release = await this.connections.take();
    try {
      for (let hop = 0; ; hop += 1) {
        response = await fetch(this.routed(new URL(url)), pending.init);
        const location = response.headers.get("location");
        if (response.status < 300 || response.status >= 400 || !location || hop === 10) break;
        await response.body?.cancel();
        const next = this.checkScope(new URL(location, url).href);
        if (next.origin !== new URL(url).origin) throw new CommandError(`url not allowed on the configured scope: ${next.href}`);
        url = next.href;
      }
    } catch (error) {
      release();
      if (pending.controller.signal.aborted) throw new CommandError("Request cancelled");
      throw error;
    } finally {
      this.fetches.delete(rid);
    }
    const bodyRid = this.nextId++;
    if (response.body) this.bodies.set(bodyRid, new BodyAhead(response.body.getReader(), release));
    else release();
    return {
      status: response.status,
      statusText: response.statusText,
      url,
      headers: [...response.headers],
      rid: bodyRid,
    };
  }

  private async readBody(args: Args): Promise<BinaryResult> {
    const rid = required("plugin:http|fetch_read_body", args, "rid", isCount, "a resource id");
    const body = this.bodies.get(rid);
    if (!body) return new BinaryResult({ done: true }, new Uint8Array());
    const { bytes, done } = await body.read();
    if (done) this.bodies.delete(rid);
    return new BinaryResult({ done }, bytes);
  }
}

// The page side, as the shell's bootstrap writes it, with the message handler replaced by a
// socket to this process, opened at the first call once the document is known here. A frame is the
// call number and the length of its JSON text (u32 little-endian each), that text, then the bytes of
// a body or a binary result; a larger result is fetched from the byte path. A call the socket took
// down with it is dropped.
const bootstrap = (shell: string) => `(() => {
  const known = window.__velmorFakeShell;
  const Socket = WebSocket;
  const fetchBytes = window.fetch.bind(window);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const documentId = Math.random().toString(36).slice(2) + Date.now().toString(36);
  const registered = known(documentId);
  const callbacks = new Map();
  const pending = new Map();
  let nextCall = 1;
  let socket;
  function transformCallback(fn, once = false) {
    const ids = new Uint32Array(1);
    do { crypto.getRandomValues(ids); } while (ids[0] === 0 || callbacks.has(ids[0]));
    callbacks.set(ids[0], { fn, once });
    return ids[0];
  }
  function unregisterCallback(id) { callbacks.delete(id); }
  function _deliver(id, payload) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(payload);
  }
  function answered(event) {
    const head = new DataView(event.data, 0, ${FRAME_HEAD_BYTES});
    const number = head.getUint32(0, true);
    const length = head.getUint32(4, true);
    const settle = pending.get(number);
    if (!settle) return;
    pending.delete(number);
    settle(JSON.parse(decoder.decode(new Uint8Array(event.data, ${FRAME_HEAD_BYTES}, length))), event.data.slice(${FRAME_HEAD_BYTES} + length));
  }
  function connected() {
    socket ??= registered.then(() => new Promise((resolve, reject) => {
      const opened = new Socket((location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/.fake-shell/${shell}/" + documentId);
      opened.binaryType = "arraybuffer";
      opened.onopen = () => resolve(opened);
      opened.onmessage = answered;
      opened.onclose = () => {
        socket = undefined;
        reject(new Error("closed"));
        for (const settle of pending.values()) settle(undefined);
        pending.clear();
      };
    }));
    return socket;
  }
  async function invoke(cmd, args = {}, body) {
    const withBody = body !== undefined && body !== null;
    const text = encoder.encode(JSON.stringify({ command: String(cmd), args: JSON.stringify(args ?? {}), body: withBody }));
    const bytes = !withBody ? new Uint8Array() : ArrayBuffer.isView(body) ? new Uint8Array(body.buffer, body.byteOffset, body.byteLength) : new Uint8Array(body);
    const frame = new Uint8Array(${FRAME_HEAD_BYTES} + text.length + bytes.length);
    const head = new DataView(frame.buffer, 0, ${FRAME_HEAD_BYTES});
    const number = nextCall++;
    head.setUint32(0, number, true);
    head.setUint32(4, text.length, true);
    frame.set(text, ${FRAME_HEAD_BYTES});
    frame.set(bytes, ${FRAME_HEAD_BYTES} + text.length);
    const [answer, data] = await connected().then(
      (open) => new Promise((resolve) => {
        if (open.readyState !== Socket.OPEN) return resolve([]);
        pending.set(number, (reply, rest) => resolve([reply, rest]));
        open.send(frame);
      }),
      () => [],
    );
    if (!answer || answer.ok !== true) throw answer && typeof answer.error === "string" ? answer.error : "IPC call was dropped";
    if (answer.binary !== true) return answer.value;
    const result = answer.body === undefined
      ? data
      : await fetchBytes("/.fake-shell/${shell}/bytes/" + answer.body).then((response) => (response.ok ? response.arrayBuffer() : undefined), () => undefined);
    if (result === undefined) throw "IPC call was dropped";
    return { ...answer.value, data: result };
  }
  Object.defineProperty(window, "__SHELL__", {
    value: Object.freeze({ invoke, transformCallback, unregisterCallback, _deliver, os: "linux" }),
    writable: false, configurable: false, enumerable: false,
  });
})();`;
