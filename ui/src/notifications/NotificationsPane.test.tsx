import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { setLanguage } from "../i18n";
import { setTransport } from "../shell/transport";
import { deferred, FakeTransport } from "../shell/testing/fake-transport";
import { NotificationsPane, type PrivacySettings } from "./NotificationsPane";
import * as playing from "./play-tone";
import * as prefs from "./prefs";
import { ThisComputerSection } from "./ThisComputerSection";

const PRIVACY = { readReceipts: true, typingIndicators: true, notificationPreview: "sender" } as PrivacySettings;

function autostartShell(enabled: boolean | "fails") {
  const shell = new FakeTransport();
  const state = { enabled: enabled === true, refuse: false };
  shell
    .on("plugin:autostart|is_enabled", () => {
      if (enabled === "fails") throw "autostart is not available";
      return state.enabled;
    })
    .on("plugin:autostart|enable", () => {
      if (state.refuse) throw "cannot write the autostart entry";
      state.enabled = true;
      return null;
    })
    .on("plugin:autostart|disable", () => {
      state.enabled = false;
      return null;
    });
  setTransport(shell);
  return { shell, state };
}

beforeEach(() => {
  autostartShell(false);
});

afterEach(() => {
  setTransport(null);
  setLanguage("en");
});

describe("NotificationsPane", () => {
  test("the preview choice is shown at once, sent whole, and the answer replaces it; a failure restores it", async () => {
    const putPrivacy = vi.fn(async (settings: PrivacySettings) => settings);
    render(<NotificationsPane getPrivacy={async () => PRIVACY} putPrivacy={putPrivacy} />);
    const full = await screen.findByRole("radio", { name: "Sender and text" });
    expect(screen.getByRole("radio", { name: "Sender" }).getAttribute("aria-checked")).toBe("true");
    await act(async () => fireEvent.click(full));
    expect(putPrivacy).toHaveBeenCalledWith({ ...PRIVACY, notificationPreview: "full" });
    expect(full.getAttribute("aria-checked")).toBe("true");

    const refused = deferred<PrivacySettings>();
    putPrivacy.mockImplementationOnce(() => refused.promise);
    fireEvent.click(screen.getByRole("radio", { name: "Nothing" }));
    expect(screen.getByRole("radio", { name: "Nothing" }).getAttribute("aria-checked")).toBe("true");
    await act(async () => refused.reject(new Error("The service is busy. Try again in a moment.")));
    expect(full.getAttribute("aria-checked")).toBe("true");
    expect(screen.getByRole("alert").textContent).toBe("The service is busy. Try again in a moment.");
  });

  test("a failed privacy read shows its text and no preview choice", async () => {
    render(<NotificationsPane getPrivacy={() => Promise.reject(new Error(""))} putPrivacy={vi.fn()} />);
    expect((await screen.findByRole("alert")).textContent).toBe("Something went wrong. Try again.");
    expect(screen.queryByRole("radiogroup", { name: "Notifications show" })).toBeNull();
    expect(screen.getByText("This browser can’t show notifications.")).toBeTruthy();
  });

  test("switches and the tone are saved as preferences; a tone plays as a preview", async () => {
    const save = vi.spyOn(prefs, "setNotificationPref").mockResolvedValue();
    const play = vi.spyOn(playing, "playTone").mockResolvedValue();
    render(<NotificationsPane getPrivacy={async () => PRIVACY} putPrivacy={vi.fn()} />);
    fireEvent.click(screen.getByRole("switch", { name: "Count muted chats in the badge" }));
    expect(save).toHaveBeenCalledWith("badgeMuted", true);
    fireEvent.click(screen.getByRole("radio", { name: "Glass" }));
    expect(save).toHaveBeenCalledWith("sound", "glass");
    expect(play).toHaveBeenCalledWith("glass", { preview: true });
    expect(screen.getAllByRole("radio").filter((radio) => radio.closest("[aria-label='Notification sound']")).map((radio) => radio.textContent)).toEqual([
      "Ping",
      "Chime",
      "Glass",
      "Note",
      "Pop",
      "Drop",
      "None",
    ]);
    await act(async () => undefined);
  });

  test("the pane follows the preferences; an unknown stored tone shows Ping selected", async () => {
    render(<NotificationsPane getPrivacy={async () => PRIVACY} putPrivacy={vi.fn()} />);
    await act(async () => {
      await prefs.setNotificationPref("sound", "trumpet");
      await prefs.setNotificationPref("inApp", false);
    });
    expect(screen.getByRole("radio", { name: "Ping" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByRole("switch", { name: "Show new messages from other chats" }).getAttribute("aria-checked")).toBe("false");
    await act(async () => {
      await prefs.setNotificationPref("inApp", true);
      await prefs.setNotificationPref("sound", "ping");
    });
  });

  test("in Arabic", async () => {
    setLanguage("ar");
    render(<NotificationsPane getPrivacy={async () => PRIVACY} putPrivacy={vi.fn()} />);
    expect(await screen.findByRole("radio", { name: "المرسل والنص" })).toBeTruthy();
    expect(screen.getByRole("radiogroup", { name: "صوت الإشعار" })).toBeTruthy();
  });
});

describe("ThisComputerSection", () => {
  test("nothing until the plug-in answers; a change is shown at once and a refused one goes back", async () => {
    const { state } = autostartShell(false);
    const { container } = render(<ThisComputerSection />);
    expect(container.innerHTML).toBe("");
    const toggle = await screen.findByRole("switch", { name: "Open at login" });
    expect(toggle.getAttribute("aria-checked")).toBe("false");
    await act(async () => fireEvent.click(toggle));
    expect(state.enabled).toBe(true);
    expect(toggle.getAttribute("aria-checked")).toBe("true");
    await act(async () => fireEvent.click(toggle));
    expect(state.enabled).toBe(false);

    state.refuse = true;
    fireEvent.click(toggle);
    expect(toggle.getAttribute("aria-checked")).toBe("true");
    await act(async () => undefined);
    expect(toggle.getAttribute("aria-checked")).toBe("false");
  });

  test("a failing question counts as off", async () => {
    autostartShell("fails");
    render(<ThisComputerSection />);
    expect((await screen.findByRole("switch", { name: "Open at login" })).getAttribute("aria-checked")).toBe("false");
  });
});
