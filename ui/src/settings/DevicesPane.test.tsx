// The devices section against the local service.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { useLocalService } from "../../test/local-service";
import { DevicesPane } from "./DevicesPane";

describe("DevicesPane", () => {
  const local = useLocalService();
  let alice: { userId: string; accessToken: string };

  beforeEach(async () => {
    alice = await local.service.signIn("alice", local.shell);
  });

  /** Another session of alice's, confirmed or not. */
  const otherSession = async (confirmed: boolean) => {
    const tokens = await local.service.call<{ accessToken: string }>("POST", "/test/sessions", { userId: alice.userId });
    if (confirmed) await local.service.call("POST", "/test/sessions/confirm", { accessToken: tokens.accessToken, confirmed: true });
    return tokens;
  };
  const region = (name: string) => within(screen.getByRole("region", { name }));
  const sessionCount = async () =>
    (await local.service.call<{ sessions: unknown[] }>("GET", "/v1/sessions", undefined, alice.accessToken)).sessions.length;

  it("lists this device and the confirmed others, and logs out one and then all others", async () => {
    await otherSession(true);
    await otherSession(true);
    await otherSession(false);
    render(<DevicesPane ttlDays={90} confirmed userId={alice.userId} />);
    expect(await screen.findByText("This device")).toBeTruthy();
    const others = () => region("Other devices").queryAllByRole("button", { name: "Log out this device" });
    expect(others()).toHaveLength(2);
    expect(region("Other devices").getAllByText("Active today")).toHaveLength(2);

    await act(async () => fireEvent.click(others()[0]!));
    await waitFor(() => expect(others()).toHaveLength(1));
    expect(await sessionCount()).toBe(3);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Log out all other devices" })));
    await waitFor(() => expect(screen.queryByRole("region", { name: "Other devices" })).toBeNull());
    expect(await sessionCount()).toBe(1);
    expect(region("Security notices").getAllByText("A device was logged out").length).toBeGreaterThan(0);
  });

  it("shows no log-out and no QR approval before this session is confirmed, but changes the unused-session limit", async () => {
    await otherSession(true);
    await local.service.call("POST", "/test/sessions/confirm", { accessToken: alice.accessToken, confirmed: false });
    render(<DevicesPane ttlDays={30} confirmed={false} userId={alice.userId} />);
    await screen.findByText("Active today");
    expect(screen.queryByRole("button", { name: /Log out/ })).toBeNull();
    expect(screen.queryByRole("region", { name: "Approve a QR login" })).toBeNull();
    const limit = screen.getByLabelText<HTMLSelectElement>("Log out devices unused for");
    expect(limit.value).toBe("30");
    await act(async () => fireEvent.change(limit, { target: { value: "365" } }));
    expect(limit.value).toBe("365");
    await waitFor(() => expect(local.service.sent.some((request) => request.path === "/v1/sessions/settings")).toBe(true));
    expect(local.service.sent.find((request) => request.path === "/v1/sessions/settings")?.body).toEqual({ ttlDays: 365 });
  });

  it("shows the first 20 notices, an unknown kind as its own text and the danger ones marked", async () => {
    for (const kind of [...Array.from({ length: 23 }, () => "new_login"), "totp_disabled", "a_new_kind"]) {
      await local.service.call("POST", "/test/session-events", { userId: alice.userId, kind });
    }
    render(<DevicesPane ttlDays={90} confirmed userId={alice.userId} />);
    const rows = await waitFor(() => region("Security notices").getAllByRole("listitem"));
    expect(rows).toHaveLength(20);
    const texts = rows.map((row) => row.firstChild?.textContent);
    expect(texts).toContain("a_new_kind");
    expect(texts).toContain("Authenticator turned off");
    expect(rows.filter((row) => row.dataset.danger !== undefined).map((row) => row.firstChild?.textContent)).toEqual(
      texts.filter((text) => text === "Authenticator turned off"),
    );
  });

  it("refuses a pasted text that is no login code, and hands a code to the approval card", async () => {
    render(<DevicesPane ttlDays={90} confirmed userId={alice.userId} />);
    const field = await screen.findByLabelText("Approve a QR login: paste the code from the new device");
    fireEvent.change(field, { target: { value: "not a code" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Continue" })));
    expect(screen.getByRole("alert").textContent).toBe("That is not a login code.");

    fireEvent.change(field, { target: { value: `https://example.invalid/qr#${"A".repeat(43)}` } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Continue" })));
    // The service knows no such login, so the card ends with its refusal in the error line.
    await waitFor(() => expect(local.service.sent.some((request) => request.path === "/v1/auth/qr/peek")).toBe(true));
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).not.toBe("That is not a login code.");
    expect(screen.getByLabelText<HTMLInputElement>("Approve a QR login: paste the code from the new device").value).toBe("");
  });
});
