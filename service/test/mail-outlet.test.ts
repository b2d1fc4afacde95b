import assert from "node:assert/strict";
import { test } from "node:test";
import { MailOutlet } from "../src/mail-outlet.ts";

test("mail is printed in a local run and only kept, not printed, once tests keep it", (t) => {
  const printed = t.mock.method(console, "log", () => {});
  const outlet = new MailOutlet();
  outlet.send("ann@example.com", "012345", 0);
  assert.deepEqual(printed.mock.calls.map((call) => call.arguments.join(" ")), ["local service: mail to ann@example.com: your Velmor code is 012345"]);
  assert.deepEqual(outlet.mailbox(), []);

  outlet.keepForTests();
  outlet.send("bob@example.com", "999999", Date.UTC(2026, 0, 1));
  assert.equal(printed.mock.callCount(), 1);
  assert.deepEqual(outlet.mailbox(), [{ to: "bob@example.com", code: "999999", sentAt: "2026-01-01T00:00:00.000Z" }]);
  outlet.clear();
  assert.deepEqual(outlet.mailbox(), []);
});
