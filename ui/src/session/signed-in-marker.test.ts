import { afterEach, expect, test, vi } from "vitest";
import { clearSignedInMarker, isMarkedSignedIn, markSignedIn } from "./signed-in-marker";

afterEach(() => vi.restoreAllMocks());

test("the marker is velmor.signed-in = 1 while signed in, and only 1 counts", () => {
  expect(isMarkedSignedIn()).toBe(false);
  markSignedIn();
  expect(localStorage.getItem("velmor.signed-in")).toBe("1");
  expect(isMarkedSignedIn()).toBe(true);
  clearSignedInMarker();
  expect(localStorage.getItem("velmor.signed-in")).toBeNull();
  localStorage.setItem("velmor.signed-in", "true");
  expect(isMarkedSignedIn()).toBe(false);
});

test("without usable storage the marker operations do nothing and the test answers false", () => {
  const denied = () => {
    throw new DOMException("denied", "SecurityError");
  };
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(denied);
  vi.spyOn(Storage.prototype, "getItem").mockImplementation(denied);
  vi.spyOn(Storage.prototype, "removeItem").mockImplementation(denied);
  expect(() => markSignedIn()).not.toThrow();
  expect(() => clearSignedInMarker()).not.toThrow();
  expect(isMarkedSignedIn()).toBe(false);
});
