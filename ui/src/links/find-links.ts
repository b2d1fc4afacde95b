// The link rule of message texts: web and mail addresses only, trailing punctuation left out.

export interface FoundLink {
  start: number;
  end: number;
  /** The parsed, normalised address. */
  href: string;
}

const LINK_START = /\b(?:https?:\/\/|mailto:)[^\s<>"'`]+/gi;
const TRAILING = /[.,;:!?)\]}]$/;
const PROTOCOLS = new Set(["https:", "http:", "mailto:"]);

/** The text as a URL when it parses and is a web or mail address; else undefined. */
export function parseLink(text: string): URL | undefined {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return undefined;
  }
  return PROTOCOLS.has(url.protocol) ? url : undefined;
}

export function findLinks(text: string): FoundLink[] {
  const links: FoundLink[] = [];
  for (const match of text.matchAll(LINK_START)) {
    let candidate = match[0];
    while (TRAILING.test(candidate)) candidate = candidate.slice(0, -1);
    const url = parseLink(candidate);
    if (url) links.push({ start: match.index, end: match.index + candidate.length, href: url.href });
  }
  return links;
}
