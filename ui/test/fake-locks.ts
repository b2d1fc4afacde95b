// A Web Locks manager for the DOM tests (jsdom has none): exclusive and shared modes, ifAvailable,
// AbortSignal while waiting, and query(). Grants follow request order per name.

type Mode = "exclusive" | "shared";
type Callback = (lock: { name: string; mode: Mode } | null) => unknown;

interface Request {
  name: string;
  mode: Mode;
  grant: () => void;
}

class FakeLockManager {
  private held = new Map<string, { mode: Mode; count: number }>();
  private waiting: Request[] = [];

  request(name: string, optionsOrCallback: LockOptions | Callback, maybeCallback?: Callback): Promise<unknown> {
    const options: LockOptions = typeof optionsOrCallback === "function" ? {} : optionsOrCallback;
    const callback = (typeof optionsOrCallback === "function" ? optionsOrCallback : maybeCallback) as Callback;
    const mode: Mode = options.mode ?? "exclusive";
    if (options.signal?.aborted) return Promise.reject(options.signal.reason);

    const run = async () => {
      const held = this.held.get(name);
      this.held.set(name, { mode, count: (held?.count ?? 0) + 1 });
      try {
        return await callback({ name, mode });
      } finally {
        this.release(name);
      }
    };

    if (this.grantable(name, mode)) return run();
    if (options.ifAvailable) return Promise.resolve(callback(null));

    return new Promise((resolve, reject) => {
      const request: Request = { name, mode, grant: () => run().then(resolve, reject) };
      this.waiting.push(request);
      options.signal?.addEventListener("abort", () => {
        const at = this.waiting.indexOf(request);
        if (at >= 0) {
          this.waiting.splice(at, 1);
          reject(options.signal?.reason);
        }
      });
    });
  }

  query(): Promise<LockManagerSnapshot> {
    const held = [...this.held].map(([name, { mode }]) => ({ name, mode, clientId: "test" }));
    const pending = this.waiting.map(({ name, mode }) => ({ name, mode, clientId: "test" }));
    return Promise.resolve({ held, pending });
  }

  private grantable(name: string, mode: Mode): boolean {
    const held = this.held.get(name);
    const queuedBefore = this.waiting.some((request) => request.name === name);
    if (!held) return !queuedBefore;
    return held.mode === "shared" && mode === "shared" && !queuedBefore;
  }

  private release(name: string): void {
    const held = this.held.get(name);
    if (!held) return;
    if (held.count > 1) held.count -= 1;
    else this.held.delete(name);
    this.grantWaiting(name);
  }

  private grantWaiting(name: string): void {
    for (;;) {
      const next = this.waiting.find((request) => request.name === name);
      if (!next) return;
      const held = this.held.get(name);
      if (held && !(held.mode === "shared" && next.mode === "shared")) return;
      this.waiting.splice(this.waiting.indexOf(next), 1);
      next.grant(); // run() takes the lock synchronously, before its first await
    }
  }
}

export function installFakeLocks(): void {
  Object.defineProperty(navigator, "locks", { value: new FakeLockManager(), configurable: true });
}
