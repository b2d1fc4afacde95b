// Shared set-up of the unit and component tests: a DOM (jsdom), IndexedDB, Web Locks, and a clean
// document and storage for every test.
import "fake-indexeddb/auto";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { installFakeLocks } from "./fake-locks";

installFakeLocks();

// Beside the other layers' tests a render may wait long for the CPU; findBy and waitFor end as soon
// as they succeed.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.setAttribute("lang", "en");
  document.documentElement.setAttribute("dir", "ltr");
});
