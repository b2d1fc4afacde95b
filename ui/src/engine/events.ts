// The engine's event bus: the views learn here what changed.
import type { MessageEntry } from "../message";

export interface EngineEvents {
  chats: undefined;
  message: MessageEntry;
  revoked: { chatId: string; messageId: string };
  cleared: { chatId: string };
  read: { kind: "read" | "delivered" | "myread"; chatId: string; upTo: number };
  profile: { userId: string };
}

export type EngineEventName = keyof EngineEvents;
type Handler<E extends EngineEventName> = (detail: EngineEvents[E]) => void;

const handlers = new Map<EngineEventName, Set<Handler<never>>>();

/** Adds a handler of the event; returns the function that removes it. */
export function onEngineEvent<E extends EngineEventName>(event: E, handler: Handler<E>): () => void {
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(handler as Handler<never>);
  return () => set.delete(handler as Handler<never>);
}

/** Calls every handler of the event; a failing handler does not stop the others. */
export function raiseEngineEvent<E extends EngineEventName>(
  event: E,
  ...detail: EngineEvents[E] extends undefined ? [] : [EngineEvents[E]]
): void {
  for (const handler of [...(handlers.get(event) ?? [])]) {
    try {
      (handler as Handler<E>)(detail[0] as EngineEvents[E]);
    } catch (error) {
      queueMicrotask(() => {
        throw error;
      });
    }
  }
}
