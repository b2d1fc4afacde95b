import { beforeEach, expect, test, vi } from "vitest";
import { errorBody, installFakeShell, type FakeShell } from "../session/testing/fake-shell";

let shell: FakeShell;
const replace = vi.fn();

beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
  replace.mockReset();
  vi.stubGlobal("location", { ...window.location, replace });
});

async function signedIn() {
  const [{ signOutAndLeave, signOutOnSessionLoss }, bridge, marker, { showBadgeTotal }] = await Promise.all([
    import("./sign-out"),
    import("../bridge/shell-bridge"),
    import("../session/signed-in-marker"),
    import("./badge-output"),
  ]);
  shell.keychain = "refresh-1";
  await bridge.storeSession({ accessToken: "access-1" });
  marker.markSignedIn();
  document.title = "(3) Velmor";
  return { signOutAndLeave, signOutOnSessionLoss, marker, showBadgeTotal };
}

test.each([
  ["the logout succeeds", () => new Response(null, { status: 204 })],
  ["the logout fails", () => errorBody(500, "internal")],
  ["the session is already gone (its own tw-signed-out joins)", () => errorBody(401, "unauthorized")],
])("a sign-out runs once when %s, clears the badge and title, and ends on /", async (_, http) => {
  const { signOutAndLeave, signOutOnSessionLoss, marker, showBadgeTotal } = await signedIn();
  const stop = signOutOnSessionLoss();
  shell.http = http;
  const running = signOutAndLeave();
  window.dispatchEvent(new Event("tw-signed-out"));
  // The shell may still count while the page leaves: nothing of it is shown.
  showBadgeTotal(2);
  await Promise.all([running, signOutAndLeave()]);
  stop();
  await new Promise((resolve) => setTimeout(resolve, 0));
  const logouts = shell.requests.filter((r) => new URL(r.url).pathname === "/v1/auth/logout");
  expect(logouts).toHaveLength(1);
  expect(shell.commandNames().filter((c) => c === "token_clear")).toHaveLength(1);
  expect(shell.commands.filter((c) => c.command === "set_badge").map((c) => c.args)).toEqual([{ count: 0 }]);
  expect(document.title).toBe("Velmor");
  expect(marker.isMarkedSignedIn()).toBe(false);
  expect(shell.keychain).toBeNull();
  expect(replace).toHaveBeenCalledTimes(1);
  expect(replace).toHaveBeenCalledWith("/");
});
