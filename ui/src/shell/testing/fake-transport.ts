// A stand-in for the shell behind `setTransport`: commands are answered by handlers the test
// sets, every call is logged, and the test delivers to page callbacks as the shell would.
import type { Callback, Transport } from "../transport";

export interface Call {
  command: string;
  args: Record<string, unknown>;
  body?: Uint8Array;
}

export type Handler = (args: Record<string, unknown>, body?: Uint8Array) => unknown;

export class FakeTransport implements Transport {
  readonly calls: Call[] = [];
  readonly handlers = new Map<string, Handler>();
  private readonly callbacks = new Map<number, { fn: Callback; once: boolean }>();
  private nextId = 1;

  /** Answers `command` with the handler's value; a thrown string becomes the shell's failure text. */
  on(command: string, handler: Handler): this {
    this.handlers.set(command, handler);
    return this;
  }

  invoke(command: string, args: Record<string, unknown>, body?: Uint8Array): Promise<unknown> {
    this.calls.push(body === undefined ? { command, args } : { command, args, body });
    const handler = this.handlers.get(command);
    if (!handler) return Promise.reject(`Command ${command} not found`);
    try {
      return Promise.resolve(handler(args, body));
    } catch (failure) {
      return Promise.reject(failure);
    }
  }

  transformCallback(fn: Callback, once = false): number {
    const id = this.nextId++;
    this.callbacks.set(id, { fn, once });
    return id;
  }

  unregisterCallback(id: number): void {
    this.callbacks.delete(id);
  }

  /** Delivers as the shell does; false when the page has no such callback. */
  deliver(id: number, payload: unknown): boolean {
    const entry = this.callbacks.get(id);
    if (!entry) return false;
    if (entry.once) this.callbacks.delete(id);
    entry.fn(payload);
    return true;
  }

  hasCallback(id: number): boolean {
    return this.callbacks.has(id);
  }

  commands(): string[] {
    return this.calls.map((call) => call.command);
  }
}

/** A promise with its resolve and reject at hand. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
