/// <reference types="vite/client" />

declare const __VELMOR_API_BASE__: string;
declare const __VELMOR_WEB_HOST__: string;
declare const __VELMOR_CORE_WASM__: { path: string; sha256: string } | null;
