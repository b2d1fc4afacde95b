import { render, screen, waitFor } from "@testing-library/react";
import { beforeEach, expect, test, vi } from "vitest";
import { errorBody, installFakeShell, json, type FakeShell } from "../../session/testing/fake-shell";

const navigation = vi.hoisted(() => ({ replacePage: vi.fn() }));
vi.mock("./replace-page", () => navigation);

let shell: FakeShell;

beforeEach(async () => {
  vi.resetModules();
  navigation.replacePage.mockReset();
  shell = await installFakeShell();
  shell.keychain = "refresh-1";
});

async function renderSignInPage() {
  const { SignInPage } = await import("./SignInPage");
  render(<SignInPage />);
}

const firstStep = () => screen.queryByRole("heading", { name: "Log in to Velmor" });
const checkingStatus = () => screen.queryByRole("status", { name: "Opening your chats…" });

test("with the marker set and a live session the page shows only the checking state, then goes to the chats", async () => {
  localStorage.setItem("velmor.signed-in", "1");
  shell.http = () => json(200, { id: "u1", username: "alice" });
  await renderSignInPage();
  expect(checkingStatus()).not.toBeNull();
  expect(firstStep()).toBeNull();
  await waitFor(() => expect(navigation.replacePage).toHaveBeenCalledWith("/chats/"));
});

test("without the marker the first step shows at once while the check still runs", async () => {
  shell.http = () => json(200, { id: "u1", username: "alice" });
  await renderSignInPage();
  expect(checkingStatus()).toBeNull();
  expect(firstStep()).not.toBeNull();
  await waitFor(() => expect(navigation.replacePage).toHaveBeenCalledWith("/chats/"));
});

test("a lost session removes the marker and shows the first step without an error", async () => {
  localStorage.setItem("velmor.signed-in", "1");
  const events = vi.fn();
  window.addEventListener("tw-signed-out", events);
  shell.http = () => errorBody(401, "unauthorized");
  await renderSignInPage();
  await waitFor(() => expect(firstStep()).not.toBeNull());
  expect(localStorage.getItem("velmor.signed-in")).toBeNull();
  expect(events).toHaveBeenCalled();
  expect(screen.queryByRole("alert")).toBeNull();
  expect(navigation.replacePage).not.toHaveBeenCalled();
  window.removeEventListener("tw-signed-out", events);
});

test.each([
  { name: "a service error keeps the marker and shows no error text", http: () => errorBody(503, "unavailable"), alert: null },
  {
    name: "a connection failure keeps the marker and shows the connection text",
    http: () => Promise.reject(new Error("Connection refused")),
    alert: "Something went wrong. Check your connection and try again.",
  },
])("$name", async ({ http, alert }) => {
  localStorage.setItem("velmor.signed-in", "1");
  // Only the account check answers; the QR login's start waits.
  shell.http = (request) => (new URL(request.url).pathname === "/v1/accounts/me" ? http() : new Promise(() => undefined));
  await renderSignInPage();
  await waitFor(() => expect(firstStep()).not.toBeNull());
  await waitFor(() => expect(screen.queryByRole("alert")?.textContent ?? null).toBe(alert));
  expect(localStorage.getItem("velmor.signed-in")).toBe("1");
  expect(navigation.replacePage).not.toHaveBeenCalled();
});
