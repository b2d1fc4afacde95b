// The chats page in Chromium against the local service over TLS, with a second user on the engine page.
// Run by ctest (cmake/service.cmake) with the built pages, the test pages, the development certificate and
// the API base in the environment.
import { browserSuiteConfig } from "../test/browser-suite";

// Journeys run beside the other browser suites under `make test`: a slow machine is no fault of the page.
export default browserSuiteConfig({ root: __dirname, testTimeout: 180_000, hookTimeout: 120_000, webSocket: true });
