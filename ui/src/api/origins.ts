// The brand record and the service's origins, fixed when the pages are built. The API base comes
// from the same build setting as the shell bridges' URL scopes, so the page never aims elsewhere.
import { BUILD_API_BASE, BUILD_WEB_HOST } from "../build-info";

export interface Brand {
  name: string;
  shortName: string;
  /** The service's domain; the web host is formed from it. */
  domain: string;
  supportContact: string;
}

export const brand: Brand = {
  name: "Velmor",
  shortName: "Velmor",
  domain: BUILD_WEB_HOST,
  supportContact: `support@${BUILD_WEB_HOST.replace(/:\d+$/, "")}`,
};

/** The service's HTTPS API origin. */
export const apiBase: string = BUILD_API_BASE;

/** The service's HTTPS web origin. */
export const webBase = `https://${brand.domain}`;
