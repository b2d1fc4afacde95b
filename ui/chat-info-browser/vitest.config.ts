// The chat info panel in Chromium: two clients on the test-only chat-info page, each a browser of
// its own, against the local service over TLS with the real engine, vault and core. Run by ctest
// (cmake/service.cmake) with the built test-only pages, the certificate and the API base in the environment.
import { browserSuiteConfig } from "../test/browser-suite";

export default browserSuiteConfig({ root: __dirname, testTimeout: 180_000 });
