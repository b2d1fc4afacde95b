// The one way the page reaches the shell: the bootstrap's `window.__SHELL__`. Tests replace it
// with a fake through `setTransport`; nothing above this module knows the difference.

/** Deliveries from the shell to a page callback. */
export type Callback = (payload: unknown) => void;

export interface Transport {
  /** Resolves with the command's result; rejects with the shell's failure text (a string). */
  invoke(command: string, args: Record<string, unknown>, body?: Uint8Array): Promise<unknown>;
  /** Registers a callback the shell can deliver to; `once` drops it after the first delivery. */
  transformCallback(fn: Callback, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __SHELL__?: Transport;
  }
}

const missingShell: Transport = {
  invoke: () => Promise.reject("the desktop shell is not available"),
  transformCallback: () => 0,
  unregisterCallback: () => undefined,
};

let replacement: Transport | null = null;

export function transport(): Transport {
  return replacement ?? (typeof window !== "undefined" ? window.__SHELL__ : undefined) ?? missingShell;
}

/** Puts a fake in place of the shell (null restores the real one). */
export function setTransport(fake: Transport | null): void {
  replacement = fake;
}
