// The name segment's text: the JSON object {f, l}, or, as older profiles hold it, a plain name.

export const MAX_NAME_CHARS = 64;

export interface ProfileName {
  first: string;
  last: string;
  /** First and last joined by one space, empty parts left out. */
  name: string;
}

export const joinName = (first: string, last: string): string => [first, last].filter((part) => part !== "").join(" ");

function parsed(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function parseNameSegment(text: string): ProfileName {
  const value = parsed(text);
  if (typeof value === "object" && value !== null && !Array.isArray(value) && typeof (value as { f?: unknown }).f === "string") {
    const { f, l } = value as { f: string; l?: unknown };
    const first = f.slice(0, MAX_NAME_CHARS);
    const last = typeof l === "string" ? l.slice(0, MAX_NAME_CHARS) : "";
    return { first, last, name: joinName(first, last) };
  }
  return { first: text, last: "", name: text };
}
