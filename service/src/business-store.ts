// Business cards, kept as their owners stored them, and each account's sealed quick replies.
import type { components } from "../../docs/api/schema.d.ts";

export type BusinessCard = components["schemas"]["BusinessCard"];

export class BusinessStore {
  /** By account id; a card set by a test control may be any JSON object. */
  private readonly cards = new Map<string, Record<string, unknown>>();
  /** By account id: the sealed bytes, never empty (an empty list is no entry). */
  private readonly quickReplies = new Map<string, Buffer>();

  clear(): void {
    this.cards.clear();
    this.quickReplies.clear();
  }

  card(accountId: string): Record<string, unknown> | undefined {
    return this.cards.get(accountId);
  }

  setCard(accountId: string, card: Record<string, unknown>): void {
    this.cards.set(accountId, card);
  }

  deleteCard(accountId: string): void {
    this.cards.delete(accountId);
  }

  sealedQuickReplies(accountId: string): Buffer | undefined {
    return this.quickReplies.get(accountId);
  }

  /** An empty `blob` removes the list. */
  setQuickReplies(accountId: string, blob: Buffer): void {
    if (blob.length === 0) this.quickReplies.delete(accountId);
    else this.quickReplies.set(accountId, blob);
  }
}
