// Custom emoji packs, the emoji status and the badge settings in Chromium: two clients of the
// test-only emoji-packs page against the local service over TLS. Run by ctest (cmake/service.cmake)
// with the built test-only pages, the development certificate and the API base in the environment.
import { browserSuiteConfig } from "../test/browser-suite";

export default browserSuiteConfig({ root: __dirname, testTimeout: 180_000 });
