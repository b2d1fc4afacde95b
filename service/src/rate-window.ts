// A sliding-window limit: at most `limit` hits per key within `windowMs`.

export type Admission = { admitted: true; left: number } | { admitted: false; retryAfterSeconds: number };

export class RateWindow {
  private readonly hits = new Map<string, number[]>();

  constructor(
    private readonly limit: number,
    private readonly windowMs: number,
  ) {}

  clear(): void {
    this.hits.clear();
  }

  /** Counts a hit when the key has room left; `left` is what remains after it. */
  take(key: string, now: number): Admission {
    const recent = this.recent(key, now);
    if (recent.length >= this.limit) {
      return { admitted: false, retryAfterSeconds: Math.max(1, Math.ceil((recent[0]! + this.windowMs - now) / 1000)) };
    }
    recent.push(now);
    this.hits.set(key, recent);
    return { admitted: true, left: this.limit - recent.length };
  }

  /** The hits the key has left now. */
  left(key: string, now: number): number {
    return this.limit - this.recent(key, now).length;
  }

  forget(key: string): void {
    this.hits.delete(key);
  }

  private recent(key: string, now: number): number[] {
    return (this.hits.get(key) ?? []).filter((time) => time > now - this.windowMs);
  }
}
