// Files, photos and GIFs in Chromium: two users, each a browser of its own with the real vault, core and
// engine, on the test-only attachments page against the local service over TLS. Run by ctest
// (cmake/service.cmake) with the built test-only pages, the development certificate and the API base
// in the environment.
import { browserSuiteConfig } from "../test/browser-suite";

// Files are prepared, sealed and carried through the fake shell's bridge before anything shows.
export default browserSuiteConfig({ root: __dirname, testTimeout: 240_000, pollTimeout: 15_000, webSocket: true });
