import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import type { UpdateStatus } from "../bridge/shell-bridge";
import { setTransport } from "../shell/transport";
import { deferred, FakeTransport } from "../shell/testing/fake-transport";
import { systemName } from "./system-name";
import { UpdateBanner } from "./UpdateBanner";
import { VersionLine } from "./VersionLine";
import { VersionRow } from "./VersionRow";

const downloading = (downloaded: number, total: number | null): UpdateStatus => ({
  version: "1.4.0",
  notes: "",
  downloaded,
  total,
  ready: false,
});
const ready: UpdateStatus = { version: "1.4.0", notes: "Faster start.", downloaded: 10, total: 10, ready: true };

/** A shell with an update status and the "update-changed" listeners the page registered. */
function shellWith(status: UpdateStatus | null) {
  const shell = new FakeTransport();
  const listeners: number[] = [];
  shell
    .on("update_status", () => status)
    .on("plugin:app|version", () => "1.3.2")
    .on("plugin:event|listen", (args) => {
      listeners.push(args.handler as number);
      return 7;
    })
    .on("plugin:event|unlisten", () => null);
  setTransport(shell);
  const change = (next: UpdateStatus | null) =>
    act(() => {
      for (const handler of listeners) shell.deliver(handler, { event: "update-changed", id: 7, payload: next });
    });
  return { shell, change };
}

afterEach(() => setTransport(null));

describe("UpdateBanner", () => {
  test.each<[UpdateStatus, string, string]>([
    [downloading(100, null), "Downloading Velmor 1.4.0…", "5%"],
    [downloading(512, 1024), "Downloading Velmor 1.4.0… 50%", "50%"],
    [downloading(0, 0), "Downloading Velmor 1.4.0…", "5%"],
    [downloading(2048, 1024), "Downloading Velmor 1.4.0… 100%", "100%"],
  ])("%o shows %s with a bar of %s", async (status, text, width) => {
    shellWith(status);
    const { container } = render(<UpdateBanner />);
    const banner = await screen.findByRole("status", { name: "Update" });
    expect(banner.querySelector("p")?.textContent).toBe(text);
    expect((container.querySelector(".tw-update-fill") as HTMLElement).style.width).toBe(width);
  });

  test("nothing without a status; it follows the shell's events and stops listening when unmounted", async () => {
    const { shell, change } = shellWith(null);
    const { container, unmount } = render(<UpdateBanner />);
    await act(async () => undefined);
    expect(container.innerHTML).toBe("");
    change(downloading(1, 4));
    expect(screen.getByRole("status").textContent).toContain(" 25%");
    change(ready);
    expect(screen.getByRole("group", { name: "Update" }).textContent).toContain("Velmor 1.4.0 is ready.");
    unmount();
    await act(async () => undefined);
    expect(shell.commands()).toContain("plugin:event|unlisten");
  });

  test("ready: install shows Installing… while it runs and comes back after a failure; notes on request", async () => {
    const { shell } = shellWith(ready);
    const install = deferred<unknown>();
    shell.on("update_install", () => install.promise);
    render(<UpdateBanner />);
    const button = await screen.findByRole("button", { name: "Install and restart" });
    expect(screen.queryByText("Faster start.")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "What’s new" }));
    expect(screen.getByText("Faster start.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Hide" }));
    expect(screen.queryByText("Faster start.")).toBeNull();

    fireEvent.click(button);
    expect(screen.getByRole("button", { name: "Installing…" })).toHaveProperty("disabled", true);
    await act(async () => install.reject("no update is ready"));
    expect(screen.getByRole("button", { name: "Install and restart" })).toHaveProperty("disabled", false);
    expect(screen.queryByText("no update is ready")).toBeNull();
  });

  test("a ready update without notes has no notes button", async () => {
    shellWith({ ...ready, notes: "" });
    render(<UpdateBanner />);
    await screen.findByRole("group");
    expect(screen.queryByRole("button", { name: "What’s new" })).toBeNull();
  });
});

describe("VersionRow", () => {
  test("a check shows Checking…, then the latest version, also when it failed", async () => {
    const { shell } = shellWith(null);
    const check = deferred<unknown>();
    shell.on("update_check", () => check.promise);
    render(<VersionRow />);
    expect(await screen.findByText("Velmor for Linux · Version 1.3.2")).toBeTruthy();
    expect(screen.queryByText("You have the latest version.")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    expect(screen.getByRole("button", { name: "Checking…" })).toHaveProperty("disabled", true);
    await act(async () => check.reject("offline"));
    expect(screen.getByText("You have the latest version.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Check for updates" })).toHaveProperty("disabled", false);
  });

  test("a download under way disables the check; a ready one offers the install", async () => {
    const { change } = shellWith(downloading(1, 2));
    render(<VersionRow />);
    expect(await screen.findByText("Downloading version 1.4.0…")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Check for updates" })).toHaveProperty("disabled", true);
    change(ready);
    expect(screen.getByText("Version 1.4.0 is ready to install.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Install and restart" }).className).toContain("tw-btn-primary");
  });

  test("the version line waits for the version; a failed read gives the empty version", async () => {
    const { shell } = shellWith(null);
    const version = deferred<string>();
    shell.on("plugin:app|version", () => version.promise);
    const { container } = render(<VersionLine />);
    expect(container.innerHTML).toBe("");
    await act(async () => version.reject("no version"));
    expect(container.textContent).toBe("Velmor for Linux · Version ");
  });
});

test.each([
  ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5)", "Mac"],
  ["mozilla/5.0 (MACINTOSH)", "Mac"],
  ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows"],
  ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "Linux"],
  ["Darwin/23.0", "Linux"],
  ["", "Linux"],
])("systemName of %j is %s", (agent, name) => {
  expect(systemName(agent)).toBe(name);
});
