// What the open-link confirmation tells about an address: its host and what may mislead.
import { textTable } from "../i18n";
import { parseLink } from "./find-links";

export const LINK_WARNINGS = textTable({
  http: "This link isn’t encrypted (http).",
  lookAlike: "This address uses unusual letters that can imitate another site.",
  hiddenName: "This address hides a name before “@”; the real site is shown below.",
});

export type LinkWarning = (typeof LINK_WARNINGS)[keyof typeof LINK_WARNINGS];

export interface LinkFacts {
  href: string;
  host: string;
  warnings: LinkWarning[];
}

function hostOf(url: URL): string {
  if (url.protocol !== "mailto:") return url.hostname;
  const at = url.pathname.indexOf("@");
  return at < 0 ? "" : url.pathname.slice(at + 1);
}

/** The facts of an address the link rule accepts; undefined for any other text. */
export function linkWarnings(href: string): LinkFacts | undefined {
  const url = parseLink(href);
  if (!url) return undefined;
  const host = hostOf(url);
  const warnings: LinkWarning[] = [];
  if (url.protocol === "http:") warnings.push(LINK_WARNINGS.http);
  if (host.split(".").some((label) => label.toLowerCase().startsWith("xn--"))) warnings.push(LINK_WARNINGS.lookAlike);
  if (url.username !== "" || url.password !== "") warnings.push(LINK_WARNINGS.hiddenName);
  return { href: url.href, host, warnings };
}
