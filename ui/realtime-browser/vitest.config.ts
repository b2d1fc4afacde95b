// The realtime client in Chromium against the local service over TLS. Run by ctest
// (cmake/service.cmake) with the test-only pages, the development certificate and the API base in
// the environment.
import { browserSuiteConfig } from "../test/browser-suite";

export default browserSuiteConfig({ root: __dirname, testTimeout: 90_000, webSocket: true });
