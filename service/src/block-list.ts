// Whom each identity has blocked.

export class BlockList {
  /** Blocked ids by the id of who blocked them, in the order they were blocked. */
  private readonly byBlocker = new Map<string, Set<string>>();

  clear(): void {
    this.byBlocker.clear();
  }

  block(blockerId: string, blockedId: string): void {
    const blocked = this.byBlocker.get(blockerId) ?? new Set();
    blocked.add(blockedId);
    this.byBlocker.set(blockerId, blocked);
  }

  isBlocked(blockerId: string, blockedId: string): boolean {
    return this.byBlocker.get(blockerId)?.has(blockedId) ?? false;
  }

  /** Every block as {blockerId, blockedId}, blockers in the order they first blocked. */
  all(): { blockerId: string; blockedId: string }[] {
    return [...this.byBlocker].flatMap(([blockerId, blocked]) => [...blocked].map((blockedId) => ({ blockerId, blockedId })));
  }

  blockedBy(blockerId: string): string[] {
    return [...(this.byBlocker.get(blockerId) ?? [])];
  }

  /** False when the user was not blocked. */
  unblock(blockerId: string, blockedId: string): boolean {
    return this.byBlocker.get(blockerId)?.delete(blockedId) ?? false;
  }

  /** Drops the user's blocks and the blocks of the user. */
  forget(userId: string): void {
    this.byBlocker.delete(userId);
    for (const blocked of this.byBlocker.values()) blocked.delete(userId);
  }
}
