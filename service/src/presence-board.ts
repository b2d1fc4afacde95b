// What the service knows of each user's presence: when they were last connected, and statuses that the
// test controls set.

export type PresenceStatus = "online" | "recently" | "within_week" | "within_month" | "long_ago" | "hidden";

export const PRESENCE_STATUSES: readonly PresenceStatus[] = [
  "online",
  "recently",
  "within_week",
  "within_month",
  "long_ago",
  "hidden",
];

const DAY_MS = 24 * 60 * 60 * 1000;

export class PresenceBoard {
  private readonly lastSeen = new Map<string, number>();
  private readonly connected = new Map<string, number>();
  private readonly overrides = new Map<string, PresenceStatus>();

  clear(): void {
    this.lastSeen.clear();
    this.connected.clear();
    this.overrides.clear();
  }

  connect(userId: string): void {
    this.connected.set(userId, (this.connected.get(userId) ?? 0) + 1);
  }

  disconnect(userId: string, now: number): void {
    const left = (this.connected.get(userId) ?? 1) - 1;
    if (left > 0) this.connected.set(userId, left);
    else this.connected.delete(userId);
    this.lastSeen.set(userId, now);
  }

  override(userId: string, status: PresenceStatus): void {
    this.overrides.set(userId, status);
  }

  statusOf(userId: string, now: number): PresenceStatus {
    const override = this.overrides.get(userId);
    if (override) return override;
    if (this.connected.has(userId)) return "online";
    const seen = this.lastSeen.get(userId);
    if (seen === undefined) return "long_ago";
    const age = now - seen;
    if (age <= 3 * DAY_MS) return "recently";
    if (age <= 7 * DAY_MS) return "within_week";
    if (age <= 30 * DAY_MS) return "within_month";
    return "long_ago";
  }
}
