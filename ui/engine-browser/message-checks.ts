// The "message" events a client's page raised, kept from the moment the watch starts.
import type { Client } from "./world";

export interface SeenMessage {
  messageId: string;
  from: string;
  text: string;
  at: number;
}

export const watchMessages = (client: Client) =>
  client.run((harness) => {
    const page = window as unknown as { seen: unknown[] };
    page.seen = [];
    harness.engine.onEngineEvent("message", (entry) => page.seen.push(entry));
  });

export const seenMessages = (client: Client) => client.run(() => (window as unknown as { seen: SeenMessage[] }).seen);
