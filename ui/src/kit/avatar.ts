/** The avatar colour class number (1 to 8) of a name; "@name" and "name" share it. */
export function avatarColorIndex(name: string): number {
  const text = name.startsWith("@") ? name.slice(1) : name;
  let hash = 0;
  for (let at = 0; at < text.length; at += 1) {
    hash = (Math.imul(31, hash) + text.charCodeAt(at)) >>> 0;
  }
  return (hash % 8) + 1;
}

/** The first letter of the first word and, with two or more words, of the last; "?" for no name. */
export function avatarInitials(name: string): string {
  const trimmed = name.trim();
  const words = (trimmed.startsWith("@") ? trimmed.slice(1) : trimmed).split(/\s+/).filter(Boolean);
  const first = words[0];
  if (first === undefined) return "?";
  const last = words.length > 1 ? words[words.length - 1] : undefined;
  return (first.charAt(0) + (last?.charAt(0) ?? "")).toUpperCase();
}
