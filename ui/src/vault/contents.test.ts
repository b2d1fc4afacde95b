import { describe, expect, it } from "vitest";
import { decodeContents, emptyContents, encodeContents, type PersonaContents, type VaultContents } from "./contents";

const persona: PersonaContents = {
  deviceId: "device-p",
  deviceState: new Uint8Array([1, 2, 3]),
  lastResortUploaded: true,
  inboxSeq: 17,
  marks: { c1: { read: 10, peerDelivered: 9 } },
  profileKeys: { u2: { name: "bmFtZQ", photo: { id: "p1", key: "a2V5" } } },
  profileShared: { c1: "fingerprint" },
  safety: { u2: { seen: "1".repeat(60), verified: false, changed: true } },
  drafts: { c1: "unsent" },
  pendingArchive: [{ chatId: "c1", messageId: "m1", blob: "YmxvYg" }],
};

const full: VaultContents = {
  ...persona,
  deviceId: "device-1",
  deviceState: new Uint8Array(300).map((_, n) => n % 256),
  historyKey: new Uint8Array(32).fill(0xfb),
  prefs: { sound: true, since: 1234 },
  personas: { anon: persona },
};

const roundTrip = (contents: VaultContents) => decodeContents(JSON.parse(JSON.stringify(encodeContents(contents))));

describe("the contents codec", () => {
  it("writes the short keys, bytes as padded Base64, and reads everything back", () => {
    const encoded = encodeContents(full);
    expect(Object.keys(encoded).sort()).toEqual(["an", "d", "dr", "h", "l", "m", "p", "pa", "pf", "ps", "q", "s", "sf"]);
    expect(Object.keys((encoded.an as Record<string, object>).anon!).sort()).toEqual(
      ["d", "dr", "l", "m", "p", "pa", "ps", "q", "s", "sf"],
    );
    expect(encoded.h).toBe(`${"+/v7".repeat(10)}+/s=`);
    expect(roundTrip(full)).toEqual(full);
  });

  it("keeps null as null, and an absent device id absent", () => {
    const { deviceId: _deviceId, ...withoutId } = emptyContents();
    const decoded = roundTrip(withoutId);
    expect(decoded).toEqual(withoutId);
    expect(decoded).not.toHaveProperty("deviceId");
    expect([decoded.historyKey, decoded.deviceState]).toEqual([null, null]);
    expect(roundTrip(emptyContents()).deviceId).toBeNull();
  });

  it("reads absent fields with their defaults", () => {
    expect(decodeContents({})).toEqual(((): VaultContents => {
      const { deviceId: _deviceId, ...rest } = emptyContents();
      return rest;
    })());
    expect(decodeContents({ s: null, an: { anon: { q: 4 } } }).personas.anon).toMatchObject({ inboxSeq: 4, drafts: {} });
  });

  it.each([
    ["q as text", { q: "3" }],
    ["l as a number", { l: 1 }],
    ["m as an array", { m: [] }],
    ["pa as an object", { pa: {} }],
    ["d as a number", { d: 5 }],
    ["h as a number", { h: 5 }],
    ["a persona that is no object", { an: { anon: "x" } }],
    ["contents that are no object", []],
  ])("refuses %s as damage, never as the default", (_, stored) => {
    expect(() => decodeContents(stored)).toThrow(new Error("vault: damaged contents"));
  });

  it("fails on bytes that are not Base64", () => {
    expect(() => decodeContents({ s: "not base64!" })).toThrow();
  });
});
