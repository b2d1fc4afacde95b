import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n";
import { PasscodeSettings } from "./PasscodeSettings";
import { makeVault, USER, type Fixture } from "./testing/vault-fixture";

let page: Fixture;

beforeEach(async () => {
  page = makeVault();
  await page.vault.create(USER, null);
});

afterEach(() => setLanguage("en"));

const show = () => render(<PasscodeSettings vault={page.vault} />);
const button = (name: string) => screen.getByRole("button", { name });
const rowValue = () => screen.getByText("Passcode lock").nextElementSibling?.textContent;

function fillForm(first: string, second: string) {
  fireEvent.change(screen.getByLabelText("New passcode"), { target: { value: first } });
  fireEvent.change(screen.getByLabelText("Type it again"), { target: { value: second } });
  fireEvent.click(button("Save passcode"));
}

async function setPasscodeThroughForm() {
  fireEvent.click(button("Set a passcode"));
  fillForm("2468", "2468");
  await waitFor(() => expect(rowValue()).toBe("On"));
}

describe("PasscodeSettings", () => {
  it("offers only to set a passcode while there is none", () => {
    show();
    expect(rowValue()).toBe("Off");
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Set a passcode"]);
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(screen.queryByRole("switch")).toBeNull();
  });

  it.each([
    ["123", "123", "Use at least 4 digits, or 6 or more characters."],
    ["abcde", "abcde", "Use at least 4 digits, or 6 or more characters."],
    ["2468", "2469", "The two passcodes don’t match."],
  ])("refuses %j and %j with its reason", (first, second, reason) => {
    show();
    fireEvent.click(button("Set a passcode"));
    fillForm(first, second);
    expect(screen.getByRole("alert").textContent).toBe(reason);
    expect(page.vault.hasPasscode).toBe(false);
    fireEvent.click(button("Cancel"));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(button("Set a passcode"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect((screen.getByLabelText("New passcode") as HTMLInputElement).value).toBe("");
  });

  it("sets a passcode, then shows its controls with the vault's options", async () => {
    show();
    fireEvent.click(button("Set a passcode"));
    for (const label of ["New passcode", "Type it again"]) {
      expect(screen.getByLabelText(label).getAttribute("autocomplete")).toBe("off");
    }
    fillForm("2468", "2468");
    expect(button("Saving…")).toBeTruthy();
    await waitFor(() => expect(rowValue()).toBe("On"));
    expect(page.vault.hasPasscode).toBe(true);
    expect(screen.queryByLabelText("New passcode")).toBeNull();
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Change passcode", "Turn off", "Lock now"]);
    const select = screen.getByRole("combobox", { name: "Auto-lock" }) as HTMLSelectElement;
    expect(select.value).toBe("3600");
    expect(within(select).getAllByRole("option").map((o) => [o.getAttribute("value"), o.textContent])).toEqual([
      ["60", "1 min"],
      ["300", "5 min"],
      ["3600", "1 hour"],
      ["18000", "5 hours"],
      ["0", "When hidden"],
    ]);
    expect(screen.getByRole("switch", { name: "Erase this device after 10 wrong passcodes" }).getAttribute("aria-checked")).toBe(
      "false",
    );
  });

  it("stores the auto-lock choice and the erase switch", async () => {
    show();
    await setPasscodeThroughForm();
    fireEvent.change(screen.getByRole("combobox", { name: "Auto-lock" }), { target: { value: "0" } });
    await waitFor(() => expect(page.vault.autoLock).toBe(0));
    const erase = screen.getByRole("switch");
    fireEvent.click(erase);
    await waitFor(() => expect(erase.getAttribute("aria-checked")).toBe("true"));
    expect(page.vault.wipeAfterFailures).toBe(true);
    expect((screen.getByRole("combobox") as HTMLSelectElement).value).toBe("0");
  });

  it("turns the passcode off, and locks now", async () => {
    show();
    await setPasscodeThroughForm();
    fireEvent.click(screen.getByRole("switch"));
    await waitFor(() => expect(page.vault.wipeAfterFailures).toBe(true));
    fireEvent.click(button("Turn off"));
    await waitFor(() => expect(rowValue()).toBe("Off"));
    expect([page.vault.hasPasscode, page.vault.wipeAfterFailures]).toEqual([false, false]);
    await setPasscodeThroughForm();
    fireEvent.click(button("Lock now"));
    await waitFor(() => expect(page.vault.status).toBe("locked"));
  });

  it("keeps the form open without a message when saving fails", async () => {
    page.vaultKey.mockRejectedValueOnce(new Error("keychain locked"));
    show();
    fireEvent.click(button("Set a passcode"));
    fillForm("2468", "2468");
    await waitFor(() => expect(button("Save passcode")).toBeTruthy());
    expect(screen.getByLabelText("New passcode")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(rowValue()).toBe("Off");
  });

  it("speaks Arabic, the choices of the select included", async () => {
    setLanguage("ar");
    show();
    expect(screen.getByText("القفل برمز")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "تعيين رمز قفل" }));
    fireEvent.change(screen.getByLabelText("رمز القفل الجديد"), { target: { value: "2468" } });
    fireEvent.change(screen.getByLabelText("اكتبه مرة أخرى"), { target: { value: "2468" } });
    fireEvent.click(screen.getByRole("button", { name: "حفظ رمز القفل" }));
    await waitFor(() => expect(screen.getByText("مفعّل")).toBeTruthy());
    expect(within(screen.getByRole("combobox")).getAllByRole("option").map((o) => o.textContent)).toContain("عند إخفاء النافذة");
  });
});
