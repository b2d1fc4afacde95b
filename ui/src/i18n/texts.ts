import { AR_TEXTS } from "./texts-ar";

/** One table per language other than English, keyed by the English source text. */
export const TEXTS: { readonly ar: Readonly<Record<string, string>> } = { ar: AR_TEXTS };
