// Which persona each attachment of a persona chat belongs to: its download uses that persona's client.
import type { MessageEntry } from "../message";

const owners = new Map<string, string>();

export function recordAttachmentOwners(entries: readonly MessageEntry[], personaId: string | null): void {
  if (personaId === null) return;
  for (const entry of entries) for (const file of entry.files ?? []) owners.set(file.fileId, personaId);
}

/** The persona the file belongs to, or null for the main identity. */
export const attachmentOwner = (fileId: string): string | null => owners.get(fileId) ?? null;

export function forgetAttachmentOwners(): void {
  owners.clear();
}
