// One IPC command: a JSON result, or a rejection with the shell's failure text (a string).
import { transport } from "./transport";

export function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  body?: Uint8Array,
): Promise<T> {
  return transport().invoke(command, args, body) as Promise<T>;
}
