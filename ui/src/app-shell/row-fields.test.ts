import { expect, test } from "vitest";
import type { MessageRequest } from "../engine/message-requests";
import { rowFields, type RowState } from "./row-fields";
import { ME, testChat, testEntry } from "./testing";

const NOW = Date.UTC(2026, 5, 10, 12, 0);
const chat = testChat("c");
const state = (fields: Partial<RowState> = {}): RowState => ({
  recent: {},
  marks: {},
  requests: new Map(),
  typing: {},
  online: () => false,
  isOwn: (id) => id === ME,
  now: NOW,
  ...fields,
});
const incoming = new Map<string, MessageRequest>([["peer-c", { id: "r", userId: "peer-c", direction: "incoming" }]]);
const photo = { fileId: "f", key: "k", kind: "image/jpeg" as const, name: "p.jpg", size: 1 };

test.each([
  ["the latest message's plain text", state({ recent: { c: [testEntry("c", "a", NOW - 60_000, { text: "**hey**" })] } }), "hey", false],
  ["a change record is skipped", state({ recent: { c: [testEntry("c", "a", NOW, { text: "hi" }), testEntry("c", "b", NOW, { text: "", op: { kind: "pin", target: "a", on: true } })] } }), "hi", false],
  ["typing within 5 s", state({ typing: { c: NOW - 4999 }, recent: { c: [testEntry("c", "a", NOW)] } }), "typing…", true],
  ["typing gone after 5 s", state({ typing: { c: NOW - 5000 }, recent: { c: [testEntry("c", "a", NOW, { text: "hi" })] } }), "hi", false],
  ["an incoming request wins over typing", state({ requests: incoming, typing: { c: NOW } }), "Message request", false],
  ["images only", state({ recent: { c: [testEntry("c", "a", NOW, { text: "", files: [photo] })] } }), "Photo", false],
  ["nothing yet", state(), "", false],
])("preview: %s", (_, given, preview, live) => {
  expect(rowFields(chat, given)).toMatchObject({ preview, live });
});

test("the self chat's empty preview, and no status for it", () => {
  const self = testChat("s", { kind: "self", peer: null });
  expect(rowFields(self, state()).preview).toBe("Notes, links and files for yourself");
  expect(rowFields(self, state({ recent: { s: [testEntry("s", "a", NOW, { from: ME })] } })).status).toBeUndefined();
});

test.each([
  [{ peerRead: NOW, peerDelivered: NOW }, "read"],
  [{ peerRead: NOW - 1, peerDelivered: NOW }, "delivered"],
  [{ peerRead: NOW - 1, peerDelivered: NOW - 1 }, "sent"],
  [undefined, "sent"],
])("own latest message with marks %j: %s", (marks, status) => {
  const given = state({ recent: { c: [testEntry("c", "a", NOW, { from: ME })] }, marks: marks ? { c: marks } : {} });
  expect(rowFields(chat, given).status).toBe(status);
});

test("no status for someone else's latest message; marks from the chat's record", () => {
  const timed = testChat("c", { autoDeleteSeconds: 60, mutedUntil: new Date(NOW + 1000).toISOString() });
  const fields = rowFields(timed, state({ recent: { c: [testEntry("c", "a", NOW)] }, online: (id) => id === "peer-c" }));
  expect(fields).toMatchObject({ status: undefined, online: true, timer: true, muted: true });
  expect(fields.time).not.toBe("");
});
