// The account section against the local service: every request real, the vault's contents given.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useLocalService } from "../../test/local-service";
import { totpCode } from "../../test/totp-code";
import { openWithRecoveryKey } from "../history-key/escrow";
import { emptyContents, vault } from "../vault";
import { AccountPane } from "./AccountPane";

const HISTORY_KEY = new Uint8Array(32).fill(7);
const EMAIL = "alice@example.test";

describe("AccountPane", () => {
  const local = useLocalService();

  beforeEach(async () => {
    vi.spyOn(vault, "read").mockImplementation(async () => ({ ...emptyContents(), historyKey: HISTORY_KEY }));
    vi.spyOn(vault, "wipe").mockResolvedValue(undefined);
  });

  /** Alice, with an e-mail address and no password, signed in on the page. */
  async function signInAlice() {
    const { user, session } = await local.service.call<{ user: { id: string }; session: { accessToken: string; refreshToken: string } }>(
      "POST",
      "/test/accounts",
      { username: "alice", email: EMAIL },
    );
    local.shell.keychain = session.refreshToken;
    const { storeSession } = await import("../bridge/shell-bridge");
    await storeSession({ accessToken: session.accessToken });
    tokens = session;
    return user.id;
  }
  let tokens: { accessToken: string } | undefined;
  const accessToken = async () => tokens!.accessToken;
  const lastMailCode = async (to: string) => (await local.service.call<{ code: string }[]>("GET", `/test/mail?to=${encodeURIComponent(to)}`)).at(-1)!.code;
  const region = (name: string) => within(screen.getByRole("region", { name }));
  const type = (label: string, value: string, scope: Pick<typeof screen, "getByLabelText"> = screen) => fireEvent.change(scope.getByLabelText(label), { target: { value } });
  const press = (name: string, scope: Pick<typeof screen, "getByRole"> = screen) => act(async () => fireEvent.click(scope.getByRole("button", { name })));

  /** Passes the e-mail re-authentication inside the section. */
  async function reauthByEmail(section: string, finalButton: string) {
    type("Your account’s email", EMAIL, region(section));
    await press("Send code", region(section));
    await waitFor(() => region(section).getByLabelText("Code from the email"));
    type("Code from the email", await lastMailCode(EMAIL), region(section));
    await press(finalButton, region(section));
  }

  it("renames with the leading @ dropped, and keeps a refused name in its form with the service's text", async () => {
    await local.service.account("taken_name");
    await signInAlice();
    const onRenamed = vi.fn();
    render(<AccountPane onDeleted={() => undefined} onRenamed={onRenamed} />);
    await press("Change", await waitFor(() => region("Username")));
    type("New username", "taken_name", region("Username"));
    await press("Save", region("Username"));
    await waitFor(() => expect(region("Username").getByRole("alert").textContent).not.toBe(""));
    expect(region("Username").getByLabelText<HTMLInputElement>("New username").value).toBe("taken_name");

    type("New username", "@maya_l", region("Username"));
    await press("Save", region("Username"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Username changed."));
    expect(onRenamed).toHaveBeenCalledWith("maya_l");
    expect(local.service.sent.filter((request) => request.path === "/v1/accounts/me/username").at(-1)?.body).toEqual({ username: "maya_l" });
    await waitFor(() => expect(region("Username").getByText("@maya_l")).toBeTruthy());
    expect(region("Username").queryByLabelText("New username")).toBeNull();
  });

  it("sets a first password after an e-mail re-authentication, testing the two entries only then", async () => {
    await signInAlice();
    render(<AccountPane onDeleted={() => undefined} onRenamed={() => undefined} />);
    const section = await waitFor(() => region("Password"));
    expect(section.getByText("A password opens your messages on any new device.")).toBeTruthy();
    await press("Set a password", section);
    type("New password", "correct horse battery", region("Password"));
    type("New password again", "correct horse batterY", region("Password"));
    await reauthByEmail("Password", "Set password");
    await waitFor(() => expect(region("Password").getByRole("alert").textContent).toBe("The new passwords don’t match."));
    expect(local.service.sent.some((request) => request.path === "/v1/accounts/me/password/start")).toBe(false);

    // The mailed code was spent on that try: a new one is asked for.
    await press("Cancel", region("Password"));
    await press("Set a password", region("Password"));
    type("New password", "correct horse battery", region("Password"));
    type("New password again", "correct horse battery", region("Password"));
    await reauthByEmail("Password", "Set password");
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Password set."), { timeout: 15_000 });
    await waitFor(() => expect(region("Password").getByText(/Password · on/)).toBeTruthy());
  });

  it("turns the authenticator on with the shown key, lists the backup codes, and turns it off", async () => {
    await signInAlice();
    render(<AccountPane onDeleted={() => undefined} onRenamed={() => undefined} />);
    await press("Turn on", await waitFor(() => region("Authenticator")));
    const key = await waitFor(() => region("Authenticator").getByLabelText("Authenticator key"));
    expect(key.textContent).toMatch(/^([A-Z2-7]{4} )*[A-Z2-7]{1,4}$/);
    expect(region("Authenticator").getByRole("img", { name: "Authenticator QR code" })).toBeTruthy();
    const secret = key.textContent!.replace(/ /g, "");
    type("Code from the app", totpCode(secret), region("Authenticator"));
    await press("Turn on", region("Authenticator"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Authenticator on. Keep these backup codes somewhere safe."));
    const codes = region("Authenticator").getByRole("list", { name: "Backup codes" });
    expect(within(codes).getAllByRole("listitem")).toHaveLength(10);
    await waitFor(() => expect(region("Authenticator").getByText(/on, 10 backup codes left/)).toBeTruthy());

    await press("Turn off", region("Authenticator"));
    type("Code from the app", "000000", region("Authenticator"));
    await press("Turn off", region("Authenticator"));
    await waitFor(() => expect(region("Authenticator").getByRole("alert").textContent).not.toBe(""));
    type("Code from the app", totpCode(secret), region("Authenticator"));
    await press("Turn off", region("Authenticator"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Authenticator off."));
    // Codes once listed stay while the pane is open.
    expect(region("Authenticator").getByRole("list", { name: "Backup codes" })).toBeTruthy();
  });

  it("deletes the account after the confirmation and a re-authentication, then clears this device", async () => {
    await signInAlice();
    const onDeleted = vi.fn();
    render(<AccountPane onDeleted={onDeleted} onRenamed={() => undefined} />);
    await press("Delete", await waitFor(() => region("Delete account")));
    expect(screen.getByText("Your account, chats and files are deleted for good.")).toBeTruthy();
    await press("Continue");
    await reauthByEmail("Delete account", "Delete my account");
    await waitFor(() => expect(onDeleted).toHaveBeenCalled());
    expect(vault.wipe).toHaveBeenCalled();
    expect(local.shell.keychain).toBeNull();
  });

  it("makes a new recovery key that opens the history key, after the confirmation", async () => {
    await signInAlice();
    render(<AccountPane onDeleted={() => undefined} onRenamed={() => undefined} />);
    const section = await waitFor(() => region("Recovery key"));
    expect(section.getByText("Opens your messages on a new device when no other device is at hand.")).toBeTruthy();
    await press("Make a new one", section);
    expect(screen.getByText("The old one stops working.")).toBeTruthy();
    await press("Make new key");
    const shown = await waitFor(() => region("Recovery key").getByLabelText("Recovery key"));
    const text = shown.textContent!.replace(/\s/g, "");
    expect(region("Recovery key").queryByRole("button", { name: "Make a new one" })).toBeNull();
    const { recoveryKey } = await local.service.call<{ recoveryKey: string }>("GET", "/v1/accounts/me/recovery-key", undefined, await accessToken());
    expect(await openWithRecoveryKey(recoveryKey, text)).toEqual(HISTORY_KEY);
    await press("Done", region("Recovery key"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("New recovery key saved. The old one no longer works."));
  });

  it("offers the unlock of older messages, and no new recovery key, on a device without the history key", async () => {
    await signInAlice();
    vi.mocked(vault.read).mockImplementation(async () => emptyContents());
    render(<AccountPane onDeleted={() => undefined} onRenamed={() => undefined} />);
    const history = await waitFor(() => region("Messages on this device"));
    expect(history.getByText("Older messages are locked on this device")).toBeTruthy();
    expect(region("Recovery key").queryByRole("button", { name: "Make a new one" })).toBeNull();
    expect(screen.getAllByRole("region").map((section) => section.getAttribute("aria-label"))).toEqual([
      "Username",
      "Password",
      "Authenticator",
      "Recovery key",
      "Messages on this device",
      "Email",
      "If you’re away",
      "Delete account",
    ]);
  });

  it("shows a failed first read", async () => {
    render(<AccountPane onDeleted={() => undefined} onRenamed={() => undefined} />);
    expect((await screen.findByRole("alert")).textContent).not.toBe("");
  });
});
