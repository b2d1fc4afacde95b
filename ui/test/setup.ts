// Shared set-up of the unit and component tests: a DOM (jsdom), IndexedDB, Web Locks, and a clean
// document and storage for every test.
import "fake-indexeddb/auto";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { installFakeLocks } from "./fake-locks";

installFakeLocks();

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.setAttribute("lang", "en");
  document.documentElement.setAttribute("dir", "ltr");
});
