// Listening to the shell's events ("update-changed", "deep-link://new-url").
import { invoke } from "./invoke";
import { transport } from "./transport";

interface EventMessage {
  event: string;
  id: number;
  payload: unknown;
}

/**
 * Calls `fn` with the payload of every `event` until the returned function is called. The
 * unsubscribe also works while the listen is still on its way: the listener is then removed as
 * soon as the shell has registered it, and nothing reaches `fn` after the call.
 */
export function listen<T>(event: string, fn: (payload: T) => void): () => void {
  let ended = false;
  const shell = transport();
  const handler = shell.transformCallback((message) => {
    if (!ended) fn((message as EventMessage).payload as T);
  });
  const registered = invoke<number>("plugin:event|listen", { event, target: { kind: "Any" }, handler });
  registered.catch(() => shell.unregisterCallback(handler));
  return () => {
    if (ended) return;
    ended = true;
    registered.then(
      (eventId) => invoke("plugin:event|unlisten", { event, eventId }).catch(() => undefined),
      () => undefined,
    ).finally(() => shell.unregisterCallback(handler));
  };
}
