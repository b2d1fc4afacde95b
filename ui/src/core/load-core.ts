// Loads the messaging core module once per page, after checking its bytes against the digest
// built into the page.
import { initCore } from "@velmor/core-binding";
import { BUILD_CORE_MODULE } from "../build-info";

export const INTEGRITY_FAILED = "The encryption module failed its integrity check.";

export interface CoreModuleInfo {
  /** URL path of the module. */
  path: string;
  /** Its SHA-256, 64 lower-case hex digits. */
  sha256: string;
}

async function sha256Hex(bytes: Uint8Array<ArrayBuffer>): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

async function load(module: CoreModuleInfo | null): Promise<void> {
  if (!module) throw new Error(INTEGRITY_FAILED);
  // The status is not looked at: a wrong body fails the digest.
  const response = await fetch(module.path, { credentials: "omit", cache: "force-cache" });
  const bytes = new Uint8Array(await response.arrayBuffer());
  if ((await sha256Hex(bytes)) !== module.sha256) throw new Error(INTEGRITY_FAILED);
  await initCore(bytes);
}

/** A loader of `module`: calls share one load; a failed load is forgotten, so the next call starts anew. */
export function coreLoader(module: CoreModuleInfo | null): () => Promise<void> {
  let loading: Promise<void> | null = null;
  return () => {
    loading ??= load(module).catch((error: unknown) => {
      loading = null;
      throw error;
    });
    return loading;
  };
}

/** Resolves when the core is ready; every caller awaits it before touching `CoreDevice`. */
export const loadCore: () => Promise<void> = coreLoader(BUILD_CORE_MODULE);
