// The messaging engine in Chromium: several clients, each a browser of its own with its own
// storage and fake-shell keychain, on the test-only engine page against the local service over TLS.
// Run by ctest (cmake/service.cmake) with the built test-only pages, the development certificate
// and the API base in the environment.
import { browserSuiteConfig } from "../test/browser-suite";

export default browserSuiteConfig({ root: __dirname, testTimeout: 120_000 });
