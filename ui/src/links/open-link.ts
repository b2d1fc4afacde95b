import { openExternal } from "../bridge/shell-bridge";
import { parseLink } from "./find-links";

/** Hands a confirmed address to the system's opener; anything the link rule refuses opens nothing. */
export async function openLink(href: string): Promise<void> {
  const url = parseLink(href);
  if (!url) return;
  try {
    await openExternal(url.href);
  } catch {
    // the opener's failure leaves nothing to do
  }
}
