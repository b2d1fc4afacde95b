import { beforeEach, expect, test, vi } from "vitest";
import { errorBody, FakeShell, json, installFakeShell } from "./testing/fake-shell";

let shell: FakeShell;

async function freshPrivacy() {
  return import("./privacy-summary");
}

const DEFAULTS = { readReceipts: false, typingIndicators: false, forwards: "nobody" };

beforeEach(async () => {
  vi.resetModules();
  shell = await installFakeShell();
});

test.each([
  [{ readReceipts: true, typingIndicators: true, forwards: "everyone" }, { readReceipts: true, typingIndicators: true, forwards: "everyone" }],
  [{ readReceipts: "yes", typingIndicators: 1, forwards: "connections" }, { readReceipts: false, typingIndicators: false, forwards: "connections" }],
  [{ forwards: "friends" }, DEFAULTS],
  [{}, DEFAULTS],
])("the service's %j gives the summary %j", async (settings, summary) => {
  const privacy = await freshPrivacy();
  shell.http = () => json(200, settings);
  await expect(privacy.loadPrivacySummary()).resolves.toEqual(summary);
  expect(privacy.privacySummary()).toEqual(summary);
});

test("one request per page life until reloaded; defaults before loading and after a failure", async () => {
  const privacy = await freshPrivacy();
  expect(privacy.privacySummary()).toEqual(DEFAULTS);
  shell.http = () => errorBody(503, "unavailable");
  await expect(privacy.loadPrivacySummary()).rejects.toMatchObject({ status: 503 });
  expect(privacy.privacySummary()).toEqual(DEFAULTS);

  shell.http = () => json(200, { readReceipts: true, forwards: "everyone" });
  await privacy.loadPrivacySummary();
  await privacy.loadPrivacySummary();
  expect(shell.requests).toHaveLength(2);

  shell.http = () => json(200, { readReceipts: false, forwards: "connections" });
  await expect(privacy.reloadPrivacySummary()).resolves.toMatchObject({ forwards: "connections" });
  expect(shell.requests).toHaveLength(3);
});

test("calls while the load is on its way share its request; a reload meanwhile is not overwritten by it", async () => {
  const privacy = await freshPrivacy();
  const answers = [json(200, { forwards: "everyone" }), json(200, { forwards: "connections" })];
  const held: ((response: Response) => void)[] = [];
  shell.http = () => new Promise((resolve) => held.push(resolve));
  const first = privacy.loadPrivacySummary();
  const second = privacy.loadPrivacySummary();
  expect(second).toBe(first);
  await vi.waitFor(() => expect(held).toHaveLength(1));

  const reloaded = privacy.reloadPrivacySummary();
  await vi.waitFor(() => expect(held).toHaveLength(2));
  held[1]!(answers[1]!);
  await expect(reloaded).resolves.toMatchObject({ forwards: "connections" });
  held[0]!(answers[0]!);
  await expect(first).resolves.toMatchObject({ forwards: "everyone" });
  expect(privacy.privacySummary()).toMatchObject({ forwards: "connections" });
  await expect(privacy.loadPrivacySummary()).resolves.toMatchObject({ forwards: "connections" });
  expect(shell.requests).toHaveLength(2);
});
