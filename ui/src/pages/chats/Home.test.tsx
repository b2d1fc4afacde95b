import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import type { AccountState } from "../../app-shell/useAccountStart";
import type { DeviceSetupState } from "../../app-shell/useDeviceSetup";

const state = vi.hoisted(() => ({
  account: { kind: "loading" } as AccountState,
  setup: { device: "loading", deviceId: "", name: "checking" } as DeviceSetupState,
  signOut: vi.fn(async () => undefined),
  autoLock: vi.fn(() => () => undefined),
}));

vi.mock("../../app-shell/useAccountStart", () => ({
  useAccountStart: () => ({ account: state.account, unlocked: vi.fn(), lost: vi.fn() }),
}));
vi.mock("../../app-shell/useDeviceSetup", () => ({ useDeviceSetup: () => ({ ...state.setup, nameSaved: vi.fn() }) }));
vi.mock("../../app-shell/sign-out", () => ({ signOutAndLeave: state.signOut, signOutOnSessionLoss: () => () => undefined }));
vi.mock("../../app-shell/auto-lock", () => ({ startAutoLock: state.autoLock }));
vi.mock("../../app-shell/AppShell", () => ({
  AppShell: ({ me }: { me: { deviceId: string } }) => <section aria-label="App shell" data-device={me.deviceId} />,
}));
vi.mock("../../app-shell/NameForm", () => ({ NameForm: () => <section aria-label="Name form" /> }));
vi.mock("../../vault/PasscodeLockScreen", () => ({ PasscodeLockScreen: () => <section aria-label="Lock screen" /> }));

const { Home } = await import("./Home");

const me = { id: "user-1", username: "ann", hasPassword: false, confirmed: true };
const ready: AccountState = { kind: "ready", me, sessions: [] };

beforeEach(() => {
  state.signOut.mockClear();
  state.autoLock.mockClear();
});

describe("Home's screens", () => {
  test.each<{ name: string; account: AccountState; setup: DeviceSetupState; shows: string }>([
    { name: "loading", account: { kind: "loading" }, setup: { device: "loading", deviceId: "", name: "checking" }, shows: "Loading…" },
    { name: "locked", account: { ...ready, kind: "locked" }, setup: { device: "loading", deviceId: "", name: "checking" }, shows: "Lock screen" },
    { name: "error", account: { kind: "error" }, setup: { device: "loading", deviceId: "", name: "checking" }, shows: "Could not load your account. Check your connection." },
    { name: "set-up under way", account: ready, setup: { device: "loading", deviceId: "", name: "checking" }, shows: "Loading…" },
    { name: "name needed", account: ready, setup: { device: "ready", deviceId: "d-1", name: "needed" }, shows: "Name form" },
    { name: "ready", account: ready, setup: { device: "ready", deviceId: "d-1", name: "ok" }, shows: "App shell" },
  ])("$name", ({ account, setup, shows }) => {
    Object.assign(state, { account, setup });
    render(<Home />);
    expect(screen.queryAllByText(shows).length + screen.queryAllByLabelText(shows).length).toBe(1);
  });

  test("the shell gets the device id, and the page locks itself only while the account is ready", () => {
    Object.assign(state, { account: ready, setup: { device: "ready", deviceId: "d-1", name: "ok" } });
    const { rerender } = render(<Home />);
    expect(screen.getByLabelText("App shell").dataset.device).toBe("d-1");
    expect(screen.getByLabelText("App shell").closest(".tw-signed-in")).not.toBeNull();
    expect(state.autoLock).toHaveBeenCalledTimes(1);
    Object.assign(state, { account: { ...ready, kind: "locked" } });
    rerender(<Home />);
    expect(state.autoLock).toHaveBeenCalledTimes(1);
  });

  test.each([
    { name: "lost keys: \"Log in again\"", account: { kind: "lost" } as AccountState, device: "loading" as const, button: "Log in again" },
    { name: "a failed set-up: \"Log out\"", account: ready, device: "failed" as const, button: "Log out" },
  ])("$name signs out", ({ account, device, button }) => {
    Object.assign(state, { account, setup: { device, deviceId: "", name: "checking" } });
    render(<Home />);
    if (device === "failed") expect(screen.getByRole("alert").textContent).toBe("Encryption could not start. Try reloading.");
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(state.signOut).toHaveBeenCalledTimes(1);
  });
});
