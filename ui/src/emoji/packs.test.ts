// Keyring, packs and items against the local service, the vault's history key given by the test;
// sealed forms checked against node's HKDF and AES-GCM.
import { createCipheriv, createDecipheriv, hkdfSync } from "node:crypto";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useLocalService } from "../../test/local-service";
import { base64url } from "../codec/base64";
import { emptyContents, vault, type VaultContents } from "../vault";
import { packSummary } from "./custom-emoji-cache";
import { readKeyring, writeKeyring } from "./keyring";
import { openItem, sealItem } from "./pack-crypto";
import {
  addPackImages,
  createPack,
  emojiRefsFor,
  hasPack,
  loadPacks,
  packFromService,
  removeEmoji,
  removePack,
  renameEmoji,
  retitlePack,
  savePackFromRef,
  type EmojiPack,
  type PackRecord,
} from "./packs";
import { testPack } from "./testing/test-pack";

vi.mock("./emoji-image", async (original) => ({
  ...(await original<typeof import("./emoji-image")>()),
  emojiImageBytes: async () => new Uint8Array([0x89, 0x50, 0x4e, 0x47]),
}));

const HISTORY_KEY = new Uint8Array(32).map((_, index) => index * 3 + 1);
const PACK_ID = "5b2c9d7e-0a41-4c3e-9f61-3d2a7c8b9e10";
const ITEM_ID = "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f";
const PACK_KEY = new Uint8Array(32).map((_, index) => 255 - index);
const PACK_KEY_TEXT = base64url.encode(PACK_KEY);

/** IV 0x42… then AES-256-GCM with the label as additional data, as node's crypto makes it. */
function nodeSeal(key: Uint8Array, label: string, plain: Uint8Array | string): Uint8Array {
  const iv = Buffer.alloc(12, 0x42);
  const cipher = createCipheriv("aes-256-gcm", key, iv).setAAD(Buffer.from(label));
  return new Uint8Array(Buffer.concat([iv, cipher.update(plain), cipher.final(), cipher.getAuthTag()]));
}

function nodeOpen(key: Uint8Array, label: string, sealed: Uint8Array): Buffer {
  const decipher = createDecipheriv("aes-256-gcm", key, sealed.subarray(0, 12)).setAAD(Buffer.from(label));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(12, sealed.length - 16)), decipher.final()]);
}

const keyringKey = (historyKey = HISTORY_KEY) =>
  new Uint8Array(hkdfSync("sha256", historyKey, Buffer.alloc(32), "tarnwick emoji keys v1", 32));
const manifestLabel = (packId: string) => `tarnwick emoji manifest v1 ${packId}`;
const sealedManifest = (manifest: unknown, packId = PACK_ID, key = PACK_KEY) =>
  base64url.encode(nodeSeal(key, manifestLabel(packId), JSON.stringify(manifest)));

const record = (fields: Partial<PackRecord> = {}): PackRecord => ({
  id: PACK_ID,
  official: false,
  reserved: false,
  blocked: false,
  version: 3,
  items: [ITEM_ID],
  ...fields,
});

describe("sealed forms", () => {
  it("opens a keyring, a manifest and an item sealed by node, and node opens ours", async () => {
    const manifest = { title: "Cats", items: [{ id: ITEM_ID, name: "party_cat" }] };
    const pack = await packFromService(record({ manifest: sealedManifest(manifest) }), PACK_KEY_TEXT, true);
    expect(pack).toMatchObject({ id: PACK_ID, title: "Cats", own: true, version: 3, key: PACK_KEY_TEXT });
    expect(pack.items).toEqual([{ id: ITEM_ID, name: "party_cat", ref: { c: "party_cat", p: PACK_ID, i: ITEM_ID, k: PACK_KEY_TEXT } }]);

    const image = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
    const itemLabel = `tarnwick emoji v1 ${PACK_ID} ${ITEM_ID}`;
    expect(await openItem(PACK_KEY_TEXT, PACK_ID, ITEM_ID, nodeSeal(PACK_KEY, itemLabel, image))).toEqual(image);
    const ours = base64url.decode(await sealItem(PACK_KEY_TEXT, PACK_ID, ITEM_ID, image));
    expect(new Uint8Array(nodeOpen(PACK_KEY, itemLabel, ours))).toEqual(image);
  });

  it.each([
    ["another pack id", () => sealedManifest({ title: "x", items: [] }, "5b2c9d7e-0a41-4c3e-9f61-3d2a7c8b9e11")],
    ["another key", () => sealedManifest({ title: "x", items: [] }, PACK_ID, new Uint8Array(32).fill(9))],
    ["JSON that is no object", () => sealedManifest("title")],
    ["bytes that are not sealed", () => base64url.encode(new Uint8Array(40))],
  ])("reads a manifest of %s as blocked", async (_, manifest) => {
    const pack = await packFromService(record({ manifest: manifest() }), PACK_KEY_TEXT, false);
    expect(pack).toMatchObject({ blocked: true, title: "", items: [] });
  });

  // Each opened right first, so that a key kept from that open cannot answer for another.
  it.each([
    ["as another item", PACK_KEY_TEXT, "7c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e40"],
    ["under another pack key", base64url.encode(new Uint8Array(32).fill(9)), ITEM_ID],
    ["under a key of 31 bytes", PACK_KEY_TEXT.slice(0, -1), ITEM_ID],
  ])("fails an item opened %s", async (_, keyText, itemId) => {
    const sealed = nodeSeal(PACK_KEY, `tarnwick emoji v1 ${PACK_ID} ${ITEM_ID}`, "img");
    expect(await openItem(PACK_KEY_TEXT, PACK_ID, ITEM_ID, sealed)).toEqual(new Uint8Array(Buffer.from("img")));
    await expect(openItem(keyText, PACK_ID, itemId, sealed)).rejects.toThrow();
  });

  it("keeps of the first 2000 valid items those the service holds, in manifest order, and cuts the title", async () => {
    const ids = Array.from({ length: 2001 }, (_, index) => `00000000-0000-4000-8000-${String(index).padStart(12, "0")}`);
    const items = [
      { id: "gone", name: "gone_item" },
      { id: ids[0], name: "Capital" },
      { id: ids[0], name: "hy-phen" },
      { id: ids[0], name: 7 },
      ...ids.map((id, index) => ({ id, name: `e${index}` })),
    ];
    const manifest = base64url.encode(new TextEncoder().encode(JSON.stringify({ title: "t".repeat(70), items })));
    const pack = await packFromService(record({ official: true, manifest, items: ids }), undefined, false);
    expect(pack.title).toHaveLength(64);
    expect(pack.items).toHaveLength(1999);
    expect(pack.items[0]).toEqual({ id: ids[0], name: "e0", ref: { c: "e0", p: PACK_ID, i: ids[0] } });
    expect(pack.items.at(-1)!.name).toBe("e1998");
  });
});

describe("emoji references for a text", () => {
  const pack = (id: string, names: string[]) => testPack(id, { title: id }, names);


  it("takes each code once, in text order, from the first pack that has it", () => {
    const packs = [pack("a", ["cat"]), pack("b", ["cat", "dog"])];
    expect(emojiRefsFor(":dog: and :cat: and :dog: :cow: :Cat:", packs).map((ref) => ref.p + ":" + ref.c)).toEqual(["b:dog", "a:cat"]);
    expect(emojiRefsFor("no codes", packs)).toEqual([]);
  });
});

describe("packs on the service", () => {
  const local = useLocalService();
  let alice: { userId: string; accessToken: string };
  let contents: VaultContents;

  beforeEach(async () => {
    alice = await local.service.signIn("alice", local.shell);
    contents = { ...emptyContents(), historyKey: HISTORY_KEY };
    vi.spyOn(vault, "read").mockImplementation(async () => contents);
    local.service.sent.length = 0;
  });

  const storedKeyring = async () => (await local.service.call<{ blob?: string }>("GET", "/v1/emoji/keyring", undefined, alice.accessToken)).blob;
  const putKeyring = (plain: string, historyKey = HISTORY_KEY) =>
    local.service.call("PUT", "/v1/emoji/keyring", { blob: base64url.encode(nodeSeal(keyringKey(historyKey), "tarnwick emoji keys v1", plain)) }, alice.accessToken);
  const sentTo = (method: string, pattern: RegExp) => local.service.sent.filter((request) => request.method === method && pattern.test(request.path));

  it("reads a keyring sealed by node, dropping entries without texts; writes one node opens", async () => {
    await putKeyring(JSON.stringify({ packs: [{ id: "a", key: "k", own: true }, { id: 5, key: "k" }, { id: "b" }, { id: "c", key: "k2" }] }));
    expect(await readKeyring()).toEqual({ packs: [{ id: "a", key: "k", own: true }, { id: "c", key: "k2", own: false }] });
    await writeKeyring({ packs: [{ id: "d", key: "k3", own: false }] });
    const opened = nodeOpen(keyringKey(), "tarnwick emoji keys v1", base64url.decode((await storedKeyring())!));
    expect(JSON.parse(opened.toString("utf8"))).toEqual({ packs: [{ id: "d", key: "k3", own: false }] });
  });

  it("leaves a keyring it cannot open unwritten and makes no pack", async () => {
    await putKeyring(JSON.stringify({ packs: [{ id: "a", key: "k", own: true }] }), new Uint8Array(32).fill(7));
    const before = await storedKeyring();
    expect(await readKeyring()).toEqual({ packs: [] });
    local.service.sent.length = 0;
    await expect(createPack("Cats")).rejects.toThrow();
    await expect(savePackFromRef({ c: "cat", p: PACK_ID, i: ITEM_ID, k: PACK_KEY_TEXT })).rejects.toThrow();
    expect(sentTo("POST", /^\/v1\/emoji\/packs$/)).toEqual([]);
    expect(sentTo("PUT", /keyring/)).toEqual([]);
    expect(await storedKeyring()).toBe(before);

    contents = emptyContents();
    expect(await readKeyring()).toEqual({ packs: [] });
    await expect(createPack("Cats")).rejects.toThrow();
  });

  it("makes no pack on the service without a history key to seal the keyring with", async () => {
    contents = emptyContents();
    await expect(createPack("Cats")).rejects.toThrow("no history key");
    expect(sentTo("POST", /^\/v1\/emoji\/packs$/)).toEqual([]);
  });

  it("makes a pack, names added images, renames, retitles and removes items", async () => {
    const made = await createPack("  Cats  ");
    expect(made).toMatchObject({ title: "Cats", own: true, version: 1, items: [] });
    const files = ["Party Cat.png", "party-cat.webp", "x.png", "!!!.webp"].map((name) => new File([new Uint8Array([1, 2, 3])], name));
    const added = await addPackImages(made, files);
    expect(added.items.map((item) => item.name)).toEqual(["party_cat", "party_cat_2", "emoji", "emoji_2"]);
    expect(added.version).toBe(2);
    expect((await loadPacks(true)).map((pack) => pack.id)).toContain(made.id);

    const [first, second] = added.items;
    await expect(renameEmoji(added, first!.id, "party_cat_2")).rejects.toThrow("bad name");
    await expect(renameEmoji(added, first!.id, "Cool")).rejects.toThrow("bad name");
    const renamed = await renameEmoji(added, first!.id, "coolcat");
    expect(renamed.items[0]!.name).toBe("coolcat");
    const titled = await retitlePack(renamed, "x".repeat(80));
    expect(titled.title).toHaveLength(64);
    const fewer = await removeEmoji(titled, second!.id);
    expect(fewer.items.map((item) => item.name)).toEqual(["coolcat", "emoji", "emoji_2"]);
    expect(sentTo("DELETE", new RegExp(`/items/${second!.id}$`))).toHaveLength(1);
  });

  it("saves a pack from a reference once, and removes a saved pack without deleting it on the service", async () => {
    const bob = await local.service.account("bob");
    const bobPack = await local.service.call<PackRecord>("POST", "/v1/emoji/packs", { id: PACK_ID, manifest: sealedManifest({ title: "Bob", items: [] }) }, bob.accessToken);
    const ref = { c: "cat", p: bobPack.id, i: ITEM_ID, k: PACK_KEY_TEXT };
    await savePackFromRef({ ...ref, k: undefined } as unknown as typeof ref);
    expect(await hasPack(PACK_ID)).toBe(false);
    await savePackFromRef(ref);
    await savePackFromRef(ref);
    expect((await readKeyring()).packs).toEqual([{ id: PACK_ID, key: PACK_KEY_TEXT, own: false }]);
    const saved = (await loadPacks()).find((pack) => pack.id === PACK_ID)!;
    expect(saved).toMatchObject({ title: "Bob", own: false });

    await removePack(saved);
    expect(sentTo("DELETE", /\/v1\/emoji\/packs\//)).toEqual([]);
    expect(await hasPack(PACK_ID)).toBe(false);

    const own = await createPack("Mine");
    await removePack(own);
    expect(sentTo("DELETE", new RegExp(`/v1/emoji/packs/${own.id}$`))).toHaveLength(1);
    expect((await readKeyring()).packs).toEqual([]);
  });

  it("draws every reference to a pack from one request, opened once per key; a wrong key blanks only its own", async () => {
    const bob = await local.service.account("bob");
    const id = "5b2c9d7e-0a41-4c3e-9f61-3d2a7c8b9e20";
    const manifest = sealedManifest({ title: "Bob", items: [{ id: ITEM_ID, name: "cat" }] }, id);
    await local.service.call("POST", "/v1/emoji/packs", { id, manifest }, bob.accessToken);
    await local.service.call("POST", `/v1/emoji/packs/${id}/items`, { id: ITEM_ID, blob: base64url.encode(nodeSeal(PACK_KEY, `tarnwick emoji v1 ${id} ${ITEM_ID}`, "img")) }, bob.accessToken);
    const ref = { c: "cat", p: id, i: ITEM_ID, k: PACK_KEY_TEXT };
    const wrong = { ...ref, k: base64url.encode(new Uint8Array(32).fill(9)) };
    const [first, blanked, again] = await Promise.all([packSummary(ref), packSummary(wrong), packSummary({ ...ref })]);
    expect(first).toMatchObject({ blocked: false, title: "Bob", itemIds: new Set([ITEM_ID]) });
    expect(blanked).toMatchObject({ blocked: true, itemIds: new Set() });
    expect(again).toBe(first);
    expect(await packSummary(ref)).toBe(first);
    expect(sentTo("GET", new RegExp(`^/v1/emoji/packs/${id}$`))).toHaveLength(1);
  });

  it("lists keyring packs then official ones, skips a 404, fails on a 500 and then loads afresh", async () => {
    const own = await createPack("Mine");
    await writeKeyring({ packs: [{ id: "5b2c9d7e-0a41-4c3e-9f61-3d2a7c8b9e99", key: PACK_KEY_TEXT, own: false }, ...(await readKeyring()).packs] });
    const packs = await loadPacks(true);
    expect(packs.map((pack) => [pack.title, pack.official])).toEqual([
      ["Mine", false],
      ["Velmor basics", true],
      ["Velmor team", true],
    ]);
    expect(packs[2]!.reserved).toBe(true);
    expect(await loadPacks()).toBe(packs);

    await local.service.call("POST", "/test/faults", { method: "GET", path: `/v1/emoji/packs/${own.id}`, status: 500 });
    await expect(loadPacks(true)).rejects.toThrow();
    expect((await loadPacks()).map((pack) => pack.title)).toEqual(["Mine", "Velmor basics", "Velmor team"]);
  });
});
