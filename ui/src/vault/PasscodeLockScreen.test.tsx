import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n";
import { PasscodeLockScreen } from "./PasscodeLockScreen";
import { clock, makeVault, USER, type Fixture } from "./testing/vault-fixture";

let page: Fixture;
const signOut = vi.fn(async () => undefined);
const leave = vi.fn();
const onUnlocked = vi.fn();

/** A vault with the passcode "2468" on another page, and this page's vault locked. */
async function lockedPage(): Promise<Fixture> {
  const setter = makeVault();
  await setter.vault.create(USER, null);
  await setter.vault.setPasscode("2468");
  const locked = makeVault();
  await locked.vault.open(USER);
  return locked;
}

function show(fixture: Fixture = page) {
  render(<PasscodeLockScreen vault={fixture.vault} onUnlocked={onUnlocked} signOut={signOut} leave={leave} />);
}

const field = () => screen.getByLabelText("Passcode") as HTMLInputElement;
const unlockButton = () => screen.getByRole("button", { name: /^Unlock/ }) as HTMLButtonElement;
const errorLine = () => screen.queryByRole("alert")?.textContent ?? null;

async function tryPasscode(text: string) {
  fireEvent.change(field(), { target: { value: text } });
  fireEvent.click(unlockButton());
  await waitFor(() => expect(unlockButton().textContent).toBe("Unlock"));
}

/** The screen's each-second reading of the wait, on the test's clock. */
const fakeSeconds = () => vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });

beforeEach(async () => {
  clock.now = 1_767_000_000_000;
  page = await lockedPage();
});

afterEach(() => {
  vi.useRealTimers();
  setLanguage("en");
});

describe("PasscodeLockScreen", () => {
  it("shows its texts and unlocks with the right passcode, busy while it works", async () => {
    show();
    expect(screen.getByRole("heading").textContent).toBe("Locked");
    expect(screen.getByText("Enter your passcode.")).toBeTruthy();
    expect(field().getAttribute("autocomplete")).toBe("off");
    fireEvent.change(field(), { target: { value: "2468" } });
    fireEvent.click(unlockButton());
    expect(unlockButton().textContent).toBe("Unlocking…");
    expect(unlockButton().disabled).toBe(true);
    await waitFor(() => expect(onUnlocked).toHaveBeenCalledTimes(1));
    expect(page.vault.status).toBe("unlocked");
  });

  it("empties the field after a wrong passcode and counts down the wait each second", async () => {
    fakeSeconds();
    show();
    await tryPasscode("1111");
    expect(errorLine()).toBe("The passcode is not correct.");
    expect(field().value).toBe("");
    await tryPasscode("1111");
    await tryPasscode("1111");
    expect(errorLine()).toBe("The passcode is not correct. Try again in 30 s.");
    expect(unlockButton().disabled).toBe(true);
    clock.now += 1000;
    act(() => vi.advanceTimersByTime(1000));
    expect(errorLine()).toBe("The passcode is not correct. Try again in 29 s.");
    clock.now += 29_000;
    act(() => vi.advanceTimersByTime(29_000));
    expect(errorLine()).toBe("The passcode is not correct.");
    expect(unlockButton().disabled).toBe(false);
  });

  it("honours a wait due before the page was loaded", async () => {
    const other = makeVault();
    await other.vault.open(USER);
    for (let n = 0; n < 3; n += 1) await other.vault.unlock("0000").catch(() => undefined);
    const reloaded = makeVault();
    await reloaded.vault.open(USER);
    clock.now += 5000;
    show(reloaded);
    expect(errorLine()).toBe("Try again in 25 s.");
    expect(unlockButton().disabled).toBe(true);
  });

  it("shows the wait of a try refused as too soon, and any other failure as a plain error", async () => {
    fakeSeconds();
    show();
    const other = makeVault();
    await other.vault.open(USER);
    for (let n = 0; n < 3; n += 1) await other.vault.unlock("0000").catch(() => undefined);
    await tryPasscode("2468");
    expect(errorLine()).toBe("Try again in 30 s. Try again in 30 s.");
    clock.now += 30_000;
    act(() => vi.advanceTimersByTime(1000));
    page.vaultKey.mockRejectedValueOnce(new Error("keychain locked"));
    await tryPasscode("2468");
    expect(errorLine()).toBe("Something went wrong. Try again.");
  });

  it("signs out and leaves for the start page when the vault was wiped, or on the log-out button", async () => {
    show();
    const other = makeVault();
    await other.vault.open(USER);
    await other.vault.wipe();
    fireEvent.change(field(), { target: { value: "2468" } });
    fireEvent.click(unlockButton());
    await waitFor(() => expect(leave).toHaveBeenCalledTimes(1));
    expect(signOut).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Forgot passcode? Log out" }));
    await waitFor(() => expect(leave).toHaveBeenCalledTimes(2));
    expect(signOut).toHaveBeenCalledTimes(2);
  });

  it("leaves also when the sign-out could not reach the service", async () => {
    signOut.mockRejectedValueOnce(new TypeError("Connection refused"));
    show();
    fireEvent.click(screen.getByRole("button", { name: "Forgot passcode? Log out" }));
    await waitFor(() => expect(leave).toHaveBeenCalledTimes(1));
  });

  it("speaks Arabic", async () => {
    setLanguage("ar");
    show();
    expect(screen.getByRole("heading").textContent).toBe("مقفل");
    expect(screen.getByRole("button", { name: "فتح القفل" })).toBeTruthy();
  });
});
