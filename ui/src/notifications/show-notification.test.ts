import { afterEach, expect, test, vi } from "vitest";
import { setLanguage } from "../i18n";
import { setTransport } from "../shell/transport";
import { FakeTransport } from "../shell/testing/fake-transport";
import { showMessageNotification, type PreviewMode } from "./show-notification";

const notice = { id: "m1", chatId: "c1", title: "@maya", text: "See you at <b>noon</b>" };

afterEach(() => {
  setTransport(null);
  setLanguage("en");
});

function shellWith({ hidden, focused, notify }: { hidden: boolean; focused: boolean; notify: "works" | "fails" }) {
  vi.spyOn(document, "hidden", "get").mockReturnValue(hidden);
  vi.spyOn(document, "hasFocus").mockReturnValue(focused);
  const shell = new FakeTransport().on("notify", () => {
    if (notify === "fails") throw "org.freedesktop.Notifications is not available";
    return null;
  });
  setTransport(shell);
  return shell;
}

test.each<[PreviewMode, { title: string; body: string | null }]>([
  ["hidden", { title: "New message", body: null }],
  ["sender", { title: "@maya", body: null }],
  ["full", { title: "@maya", body: "See you at <b>noon</b>" }],
])("in the background, mode %s shows %o", async (mode, shown) => {
  const shell = shellWith({ hidden: true, focused: false, notify: "works" });
  expect(await showMessageNotification(notice, mode)).toBe(true);
  expect(shell.calls).toEqual([{ command: "notify", args: shown }]);
});

test.each([
  { hidden: true, focused: false, notify: "fails" as const, shown: false, asked: true },
  { hidden: false, focused: false, notify: "works" as const, shown: true, asked: true },
  { hidden: false, focused: true, notify: "works" as const, shown: false, asked: false },
])("hidden $hidden, focused $focused, notify $notify → $shown", async ({ shown, asked, ...state }) => {
  const shell = shellWith(state);
  expect(await showMessageNotification(notice, "full")).toBe(shown);
  expect(shell.commands()).toEqual(asked ? ["notify"] : []);
});

test("the hidden title is translated", async () => {
  setLanguage("ar");
  const shell = shellWith({ hidden: true, focused: false, notify: "works" });
  await showMessageNotification(notice, "hidden");
  expect(shell.calls[0]!.args.title).toBe("رسالة جديدة");
});
