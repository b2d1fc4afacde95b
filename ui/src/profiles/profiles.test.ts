// Profiles against the local service, with the vault's contents given by the test.
import { createCipheriv, createDecipheriv, hkdfSync } from "node:crypto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useLocalService } from "../../test/local-service";
import { useVaultContents } from "../../test/vault-contents";
import { base64url } from "../codec/base64";
import { emptyContents, vault } from "../vault";
import {
  deriveSegmentKey,
  forgetPeerProfiles,
  openProfileSegment,
  parseNameSegment,
  peerProfile,
  readOwnProfile,
  saveName,
  saveSegment,
  sealProfileSegment,
  uploadProfilePhoto,
  UNKNOWN_FORMAT,
} from ".";

const HISTORY_KEY = new Uint8Array(32).map((_, index) => index + 1);
const encode = (text: string) => new TextEncoder().encode(text);

describe("segment sealing", () => {
  const salt = Buffer.alloc(16, 0xa5);
  const iv = Buffer.alloc(12, 0x3c);
  const nodeKey = Buffer.from(hkdfSync("sha256", HISTORY_KEY, salt, "tarnwick profile key v1 name", 32));
  const nodeBlob = (() => {
    const cipher = createCipheriv("aes-256-gcm", nodeKey, iv).setAAD(Buffer.from("tarnwick profile v1 u1 name"));
    const ct = Buffer.concat([cipher.update('{"f":"Maya","l":"Lind"}'), cipher.final(), cipher.getAuthTag()]);
    return new Uint8Array(Buffer.concat([Buffer.from([1]), salt, iv, ct]));
  })();

  it("opens a segment sealed by node's HKDF and AES-GCM with the key derived from its salt", async () => {
    const key = await deriveSegmentKey(HISTORY_KEY, salt, "name");
    expect(Buffer.from(key).equals(nodeKey)).toBe(true);
    expect(new TextDecoder().decode(await openProfileSegment(key, "u1", "name", nodeBlob))).toBe('{"f":"Maya","l":"Lind"}');
  });

  it("seals what node opens, under a fresh salt and key each time", async () => {
    const first = await sealProfileSegment(HISTORY_KEY, "u1", "bio", encode("Owls at night"));
    const second = await sealProfileSegment(HISTORY_KEY, "u1", "bio", encode("Owls at night"));
    expect(Buffer.from(first.key).equals(Buffer.from(second.key))).toBe(false);
    const blob = Buffer.from(first.blob);
    expect(blob[0]).toBe(1);
    const key = Buffer.from(hkdfSync("sha256", HISTORY_KEY, blob.subarray(1, 17), "tarnwick profile key v1 bio", 32));
    expect(key.equals(Buffer.from(first.key))).toBe(true);
    const decipher = createDecipheriv("aes-256-gcm", key, blob.subarray(17, 29)).setAAD(Buffer.from("tarnwick profile v1 u1 bio"));
    decipher.setAuthTag(blob.subarray(blob.length - 16));
    expect(Buffer.concat([decipher.update(blob.subarray(29, blob.length - 16)), decipher.final()]).toString()).toBe("Owls at night");
  });

  it.each([
    ["44 bytes", nodeBlob.slice(0, 44), "u1", "name", UNKNOWN_FORMAT],
    ["version 2", Uint8Array.of(2, ...nodeBlob.slice(1)), "u1", "name", UNKNOWN_FORMAT],
    ["another user id", nodeBlob, "u2", "name", undefined],
    ["another segment", nodeBlob, "u1", "bio", undefined],
  ] as const)("refuses %s", async (_, blob, userId, segment, message) => {
    const failure = openProfileSegment(nodeKey, userId, segment, blob);
    if (message) await expect(failure).rejects.toThrow(message);
    else await expect(failure).rejects.toThrow();
  });
});

describe("parseNameSegment", () => {
  const long = "x".repeat(70);
  it.each([
    ['{"f":"Maya","l":"Lind"}', { first: "Maya", last: "Lind", name: "Maya Lind" }],
    ['{"f":"Maya","l":""}', { first: "Maya", last: "", name: "Maya" }],
    ['{"f":"","l":"Lind"}', { first: "", last: "Lind", name: "Lind" }],
    ['{"f":"Maya","l":7}', { first: "Maya", last: "", name: "Maya" }],
    [`{"f":"${long}","l":"${long}"}`, { first: long.slice(0, 64), last: long.slice(0, 64), name: `${long.slice(0, 64)} ${long.slice(0, 64)}` }],
    ["Maya Lind", { first: "Maya Lind", last: "", name: "Maya Lind" }],
    ['{"l":"Lind"}', { first: '{"l":"Lind"}', last: "", name: '{"l":"Lind"}' }],
    ['["Maya"]', { first: '["Maya"]', last: "", name: '["Maya"]' }],
  ])("%s", (text, name) => {
    expect(parseNameSegment(text)).toEqual(name);
  });
});

describe("the profile store", () => {
  const local = useLocalService();
  const vaultRead = useVaultContents(HISTORY_KEY);
  let alice: { userId: string; accessToken: string };

  beforeEach(async () => {
    alice = await local.service.signIn("alice", local.shell);
    forgetPeerProfiles();
    local.service.sent.length = 0;
  });

  const photoIds = async (userId: string) =>
    (await local.service.call<{ photos: { id: string; current: boolean }[] }>("GET", `/v1/profiles/${userId}`, undefined, alice.accessToken)).photos;

  it("saves a trimmed first name with an empty last name and reads it back", async () => {
    await saveName(alice.userId, "  Maya  ", "");
    await saveSegment(alice.userId, "bio", "  Night owl  ");
    const own = await readOwnProfile(alice.userId);
    expect(own).toMatchObject({ first: "Maya", last: "", name: "Maya", bio: "Night owl" });
    expect(Object.keys(own.keys)).toEqual(["name", "bio"]);
    const { segments } = await local.service.call<{ segments: { blob: string }[] }>("GET", `/v1/profiles/${alice.userId}`, undefined, alice.accessToken);
    const key = base64url.decode(own.keys.name!);
    const plain = await openProfileSegment(key, alice.userId, "name", base64url.decode(segments[0]!.blob));
    expect(JSON.parse(new TextDecoder().decode(plain))).toEqual({ f: "Maya", l: "" });
  });

  it("deletes the name segment for two empty names, a missing one being no error", async () => {
    await saveName(alice.userId, "Maya", "Lind");
    await saveName(alice.userId, " ", "");
    await saveName(alice.userId, "", "");
    expect(local.service.sent.filter((request) => request.method === "DELETE").map((request) => request.path)).toEqual([
      "/v1/profiles/me/segments/name",
      "/v1/profiles/me/segments/name",
    ]);
    expect((await readOwnProfile(alice.userId)).name).toBe("");
  });

  it.each([
    ["a first name of 65", () => saveName(alice.userId, "x".repeat(65), ""), "First and last name can be up to 64 characters each."],
    ["a last name of 65", () => saveName(alice.userId, "Maya", "x".repeat(65)), "First and last name can be up to 64 characters each."],
    ["a name segment of 65", () => saveSegment(alice.userId, "name", "x".repeat(65)), "Names can be up to 64 characters."],
    ["a bio of 301", () => saveSegment(alice.userId, "bio", "x".repeat(301)), "Bios can be up to 300 characters."],
  ])("refuses %s before any request", async (_, save, message) => {
    await expect(save()).rejects.toThrow(message);
    expect(local.service.sent).toEqual([]);
  });

  it("needs the history key", async () => {
    vaultRead.contents = emptyContents();
    await expect(readOwnProfile(alice.userId)).rejects.toThrow("This device does not hold the history key. Log in again.");
    await expect(saveName(alice.userId, "Maya", "")).rejects.toThrow("This device does not hold the history key. Log in again.");
  });

  it("refuses a damaged own segment with the unknown format", async () => {
    await local.service.call("PUT", "/v1/profiles/me/segments/bio", { blob: base64url.encode(new Uint8Array(60).fill(1)) }, alice.accessToken);
    await expect(readOwnProfile(alice.userId)).rejects.toThrow(UNKNOWN_FORMAT);
  });

  it("makes room in a full profile by deleting the last earlier photo; replace mode deletes the current one", async () => {
    const ids: string[] = [];
    for (let count = 0; count < 20; count += 1) ids.unshift(await uploadProfilePhoto(alice.userId, encode(`photo ${count}`)));
    const newest = await uploadProfilePhoto(alice.userId, encode("photo 20"));
    const after = await photoIds(alice.userId);
    expect(after).toHaveLength(20);
    expect(after.map((photo) => photo.id)).toEqual([newest, ...ids.slice(0, 19)]);

    const replacing = await uploadProfilePhoto(alice.userId, encode("resealed"), true);
    const replaced = await photoIds(alice.userId);
    expect(replaced).toHaveLength(20);
    expect(replaced[0]).toEqual({ id: replacing, current: true });
    expect(replaced.some((photo) => photo.id === newest)).toBe(false);
    const own = await readOwnProfile(alice.userId);
    expect(own.photo?.type).toBe("image/jpeg");
    expect(new TextDecoder().decode(own.photo?.data)).toBe("resealed");
    expect(own.keys.photo?.id).toBe(replacing);
  });

  describe("a peer's profile", () => {
    /** Bob's profile with a PNG photo of the pixel size, and the keys he would share. */
    async function bobShares(width = 640, height = 640) {
      const bob = await local.service.signIn("bob", local.shell);
      await saveName(bob.userId, "Bob", "Brown");
      await saveSegment(bob.userId, "bio", "Hoots");
      const png = new Uint8Array(64);
      png.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
      new DataView(png.buffer).setUint32(16, width);
      new DataView(png.buffer).setUint32(20, height);
      await uploadProfilePhoto(bob.userId, png);
      const { keys } = await readOwnProfile(bob.userId);
      await local.service.signIn("alice2", local.shell);
      return { bob, keys, png };
    }

    it("opens what the shared keys open, the photo with its sniffed type", async () => {
      const { bob, keys, png } = await bobShares();
      vaultRead.contents = { ...vaultRead.contents, profileKeys: { [bob.userId]: keys } };
      expect(await peerProfile(bob.userId)).toEqual({ first: "Bob", last: "Brown", name: "Bob Brown", bio: "Hoots", photo: { data: png, type: "image/png" } });
    });

    it("shows no photo for a key of another photo, or one too large to show, and no part without its key", async () => {
      const { bob, keys } = await bobShares(9000, 10);
      vaultRead.contents = { ...vaultRead.contents, profileKeys: { [bob.userId]: { name: keys.name!, photo: { id: "another", key: keys.photo!.key } } } };
      expect(await peerProfile(bob.userId)).toEqual({ first: "Bob", last: "Brown", name: "Bob Brown", bio: "" });
      forgetPeerProfiles(bob.userId);
      vaultRead.contents = { ...vaultRead.contents, profileKeys: { [bob.userId]: keys } };
      expect((await peerProfile(bob.userId)).photo).toBeUndefined();
    });

    it("shares one read between concurrent calls until forgotten; a failed vault read is not kept", async () => {
      const { bob, keys } = await bobShares();
      vaultRead.contents = { ...vaultRead.contents, profileKeys: { [bob.userId]: keys } };
      local.service.sent.length = 0;
      const reads = await Promise.all([peerProfile(bob.userId), peerProfile(bob.userId), peerProfile(bob.userId)]);
      expect(new Set(reads).size).toBe(1);
      const profileReads = () => local.service.sent.filter((request) => request.path === `/v1/profiles/${bob.userId}`).length;
      expect(profileReads()).toBe(1);
      await peerProfile(bob.userId);
      expect(profileReads()).toBe(1);
      forgetPeerProfiles();
      await peerProfile(bob.userId);
      expect(profileReads()).toBe(2);

      forgetPeerProfiles();
      vi.mocked(vault.read).mockRejectedValueOnce(new Error("vault: locked"));
      await expect(peerProfile(bob.userId)).rejects.toThrow("vault: locked");
      expect((await peerProfile(bob.userId)).name).toBe("Bob Brown");
    });

    it("reads the vault once for the peers' reads started together, and again for a later one", async () => {
      const { bob, keys } = await bobShares();
      const carol = await local.service.signIn("carol", local.shell);
      await saveName(carol.userId, "Carol", "");
      const { keys: carolKeys } = await readOwnProfile(carol.userId);
      await local.service.signIn("alice3", local.shell);
      vaultRead.contents = { ...vaultRead.contents, profileKeys: { [bob.userId]: keys } };
      vi.mocked(vault.read).mockClear();
      const names = (await Promise.all([peerProfile(bob.userId), peerProfile(carol.userId)])).map((profile) => profile.name);
      expect([names, vi.mocked(vault.read).mock.calls.length]).toEqual([["Bob Brown", ""], 1]);

      vaultRead.contents = { ...vaultRead.contents, profileKeys: { [bob.userId]: keys, [carol.userId]: carolKeys } };
      forgetPeerProfiles(carol.userId);
      expect((await peerProfile(carol.userId)).name).toBe("Carol");
      expect(vi.mocked(vault.read).mock.calls.length).toBe(2);
    });

    it("is empty without keys or when the profile cannot be fetched", async () => {
      const { bob, keys } = await bobShares();
      expect(await peerProfile(bob.userId)).toEqual({ first: "", last: "", name: "", bio: "" });
      vaultRead.contents = { ...vaultRead.contents, profileKeys: { gone: keys } };
      expect(await peerProfile("gone")).toEqual({ first: "", last: "", name: "", bio: "" });
    });
  });
});
