import { useId } from "react";

/** A document-unique id that starts with `prefix` and holds only letters, digits, "_" and "-". */
export function useElementId(prefix: string): string {
  return `${prefix}${useId().replace(/[^A-Za-z0-9_-]/g, "")}`;
}
