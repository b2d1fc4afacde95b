import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../api/api-error";
import type { Account } from "../../session/account";
import { SignedOut } from "../../session/signed-out";

const api = vi.hoisted(() => ({
  me: vi.fn<() => Promise<Account>>(),
  peek: vi.fn(),
  approve: vi.fn(),
}));
vi.mock("../../session/account", () => ({ fetchMe: api.me }));
vi.mock("../../account-security/approvals", () => ({ peekQrLogin: api.peek, approveQrLogin: api.approve }));
const vaultOpen = vi.hoisted(() => vi.fn<(userId: string) => Promise<string>>());
vi.mock("../../vault", () => ({ vault: { open: vaultOpen } }));

const { QrApprove } = await import("./QrApprove");

const TOKEN = "a".repeat(43);

beforeEach(() => {
  api.me.mockReset().mockResolvedValue({ id: "u1", username: "alice" });
  api.peek.mockReset().mockResolvedValue({ deviceName: "Laptop", platform: "" });
  api.approve.mockReset().mockResolvedValue(undefined);
  vaultOpen.mockReset().mockResolvedValue("unlocked");
});

async function openPage(address: string) {
  window.history.replaceState(null, "", address);
  render(<QrApprove />);
  await act(async () => undefined);
}

describe("the /qr page", () => {
  it.each(["/qr", "/qr#short", "/qr#" + TOKEN.slice(1)])("%s is no login code, and the address is left as /qr", async (address) => {
    await openPage(address);
    expect(screen.getByText("This isn’t a login code.")).toBeTruthy();
    expect(window.location.pathname + window.location.hash).toBe("/qr");
    expect(api.me).not.toHaveBeenCalled();
  });

  it("takes the code out of the address and approves for the signed-in account", async () => {
    await openPage(`/qr#${TOKEN}.${"b".repeat(43)}`);
    expect(window.location.hash).toBe("");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Yes, log in" }));
    });
    expect(vaultOpen).toHaveBeenCalledWith("u1");
    expect(api.approve).toHaveBeenCalledWith(expect.objectContaining({ token: TOKEN }), "u1");
    expect(screen.getByRole("status").textContent).toBe("Done. The new device is logging in.");
  });

  it("asks all the same when this device's vault does not open", async () => {
    vaultOpen.mockRejectedValue(new Error("vault: storage failed"));
    await openPage(`/qr#${TOKEN}`);
    expect(screen.getByRole("button", { name: "Yes, log in" })).toBeTruthy();
  });

  it("says nothing happened after No", async () => {
    await openPage(`/qr#${TOKEN}`);
    fireEvent.click(screen.getByRole("button", { name: "No" }));
    expect(screen.getByText("Not approved. Nothing happened.")).toBeTruthy();
    expect(api.approve).not.toHaveBeenCalled();
  });

  it.each([
    ["signed out", new SignedOut(), "Log in on this device first."],
    ["refused", new ApiError({ status: 403, code: "x", message: "no" }), "Log in on this device first."],
    ["unreachable", new TypeError("Failed to fetch"), "Something went wrong."],
  ])("reading the account %s shows %j", async (_case, failure, text) => {
    api.me.mockRejectedValue(failure);
    await openPage(`/qr#${TOKEN}`);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("shows the card's error as an alert", async () => {
    api.peek.mockRejectedValue(new ApiError({ status: 404, code: "gone", message: "This code has expired." }));
    await openPage(`/qr#${TOKEN}`);
    expect(screen.getByRole("alert").textContent).toBe("This code has expired.");
  });
});
