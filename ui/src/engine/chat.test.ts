import { describe, expect, test } from "vitest";
import { chatFromRecord, isMuted, messageRequestKey } from "./chat";

const DEFAULTS = {
  id: "",
  as: null,
  me: "me",
  kind: "direct",
  epoch: 0,
  autoDeleteSeconds: 0,
  pinned: false,
  archived: false,
  markedUnread: false,
  mutedUntil: null,
  peer: null,
  devices: [],
  joinInfo: false,
};

describe("Chat from a service record", () => {
  test.each([
    ["an empty record", {}, {}],
    ["no record at all", null, {}],
    ["fields of the wrong kind", { id: 7, kind: "", epoch: "3", pinned: "yes", mutedUntil: 5, devices: "x", joinInfo: 1 }, {}],
    [
      "a full direct record",
      {
        id: "c1",
        kind: "direct",
        epoch: 4,
        autoDeleteSeconds: 86400,
        pinned: true,
        archived: true,
        markedUnread: true,
        mutedUntil: "2027-01-01T00:00:00Z",
        members: [
          { id: "me", username: "ann", badges: {} },
          { id: "bob", username: "bob", badges: { premium: true } },
        ],
        devices: [{ deviceId: "d1", userId: "me" }, { deviceId: "d2" }],
        joinInfo: true,
      },
      {
        id: "c1",
        epoch: 4,
        autoDeleteSeconds: 86400,
        pinned: true,
        archived: true,
        markedUnread: true,
        mutedUntil: "2027-01-01T00:00:00Z",
        peer: { id: "bob", username: "bob", badges: { premium: true } },
        devices: [
          { deviceId: "d1", userId: "me" },
          { deviceId: "d2", userId: "" },
        ],
        joinInfo: true,
      },
    ],
    ["a peer without a user name", { members: [{ id: "me" }, { id: "p1" }] }, { peer: { id: "p1", username: "", badges: {} } }],
    ["a member without an id is a peer with an empty id", { members: [{ username: "x" }] }, { peer: { id: "", username: "x", badges: {} } }],
    ["only the identity itself", { members: [{ id: "me" }] }, {}],
    ["Saved Messages has no peer", { kind: "self", members: [{ id: "me" }, { id: "other" }] }, { kind: "self" }],
  ])("%s", (_what, record, fields) => {
    expect(chatFromRecord(record, null, "me")).toEqual({ ...DEFAULTS, ...fields });
  });

  test("a persona's chat carries the persona as `as` and `me`", () => {
    expect(chatFromRecord({ id: "c2" }, "p1", "p1")).toMatchObject({ id: "c2", as: "p1", me: "p1" });
  });
});

test.each([
  [null, "u1", "u1"],
  ["p1", "u1", "p1:u1"],
])("messageRequestKey(%s, %s) is %s", (persona, user, key) => {
  expect(messageRequestKey(persona, user)).toBe(key);
});

test.each([
  [null, false],
  ["2026-12-31T12:00:01Z", true],
  ["2026-12-31T12:00:00Z", false],
  ["2026-12-31T11:00:00Z", false],
  ["not a date", false],
])("muted until %s at noon: %s", (mutedUntil, muted) => {
  expect(isMuted({ mutedUntil }, new Date("2026-12-31T12:00:00Z"))).toBe(muted);
});
