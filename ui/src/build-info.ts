// Values fixed when the pages are built (see vite.config.ts).

/** The service's API base, "https://<api host>". */
export const BUILD_API_BASE: string = __VELMOR_API_BASE__;

/** The service's web host (host or host:port) of the status images. */
export const BUILD_WEB_HOST: string = __VELMOR_WEB_HOST__;

/** The messaging core module shipped with the pages and its SHA-256 (lower-case hex); null without one. */
export const BUILD_CORE_MODULE: { path: string; sha256: string } | null = __VELMOR_CORE_WASM__;
