// The web client's session against the local service, in Chromium. Run by ctest (cmake/service.cmake)
// with the built pages, the development certificate and the API base in the environment.
import { browserSuiteConfig } from "../test/browser-suite";

// Journeys run beside the other browser suites under `make test`: a slow machine is no fault of the page.
export default browserSuiteConfig({ root: __dirname, testTimeout: 120_000 });
