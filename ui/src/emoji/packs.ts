// Custom emoji packs: opening the service's records, the page-wide pack list, and the changes the
// packs pane and the pack dialog make. Manifests and items are sealed under each pack's key; the
// keys live in the keyring.
import type { components } from "../../../docs/api/schema";
import { ApiError } from "../api/api-error";
import { apiClient } from "../api/client";
import { expectData } from "../api/expect-data";
import { base64url } from "../codec/base64";
import type { EmojiRef } from "../message";
import { withSession } from "../session/with-session";
import { EMOJI_CODE } from "../text";
import { emojiImageBytes } from "./emoji-image";
import { readKeyring, readWritableKeyring, writeKeyring } from "./keyring";
import { newPackKeyText, openManifest, sealItem, sealManifest } from "./pack-crypto";
import { freeItemName, isItemName, itemNameOfFile } from "./pack-names";

export type PackRecord = components["schemas"]["EmojiPack"];

export const MAX_PACK_TITLE = 64;
export const MAX_PACK_ITEMS = 2000;
export const BAD_NAME = "bad name";

export interface PackItem {
  id: string;
  name: string;
  ref: EmojiRef;
}

export interface EmojiPack {
  id: string;
  title: string;
  own: boolean;
  official: boolean;
  reserved: boolean;
  blocked: boolean;
  version: number;
  items: PackItem[];
  key?: string;
}

interface ManifestItem {
  id: string;
  name: string;
}

const cutTitle = (title: string) => [...title.trim()].slice(0, MAX_PACK_TITLE).join("");

function manifestItemsOf(value: unknown): ManifestItem[] {
  if (!Array.isArray(value)) return [];
  return value
    .flatMap((item: unknown) => {
      if (typeof item !== "object" || item === null) return [];
      const { id, name } = item as Record<string, unknown>;
      return typeof id === "string" && typeof name === "string" && isItemName(name) ? [{ id, name }] : [];
    })
    .slice(0, MAX_PACK_ITEMS);
}

async function manifestOf(record: PackRecord, key: string | undefined): Promise<unknown> {
  const manifest = record.manifest!;
  if (record.official) return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(base64url.decode(manifest)));
  if (!key) throw new Error("no pack key");
  return openManifest(key, record.id, manifest);
}

export async function packFromService(record: PackRecord, key: string | undefined, own: boolean): Promise<EmojiPack> {
  const pack: EmojiPack = {
    id: record.id,
    title: "",
    own,
    official: record.official === true,
    reserved: record.reserved === true,
    blocked: record.blocked === true,
    version: record.version ?? 1,
    items: [],
    ...(key ? { key } : {}),
  };
  if (pack.blocked || !record.manifest) return pack;
  try {
    const manifest = (await manifestOf(record, key)) as { title?: unknown; items?: unknown } | null;
    if (typeof manifest !== "object" || manifest === null) throw new Error("bad manifest");
    if (typeof manifest.title === "string") pack.title = [...manifest.title].slice(0, MAX_PACK_TITLE).join("");
    const held = new Set(record.items ?? []);
    pack.items = manifestItemsOf(manifest.items)
      .filter((item) => held.has(item.id))
      .map((item) => ({ ...item, ref: { c: item.name, p: pack.id, i: item.id, ...(key ? { k: key } : {}) } }));
  } catch {
    return { ...pack, title: "", items: [], blocked: true };
  }
  return pack;
}

export function fetchPack(id: string): Promise<PackRecord> {
  return withSession(() => expectData(apiClient().GET("/v1/emoji/packs/{id}", { params: { path: { id } } })));
}

let shared: Promise<EmojiPack[]> | undefined;

export function invalidatePacks(): void {
  shared = undefined;
}

async function buildPackList(): Promise<EmojiPack[]> {
  const [keyring, official] = await Promise.all([
    readKeyring(),
    withSession(() => expectData(apiClient().GET("/v1/emoji/official"))),
  ]);
  const packs: EmojiPack[] = [];
  for (const entry of keyring.packs) {
    let record: PackRecord;
    try {
      record = await fetchPack(entry.id);
    } catch (error) {
      if (error instanceof ApiError && error.status === 404) continue;
      throw error;
    }
    packs.push(await packFromService(record, entry.key, entry.own));
  }
  for (const record of official.packs) packs.push(await packFromService(record, undefined, false));
  return packs;
}

export function loadPacks(force = false): Promise<EmojiPack[]> {
  if (shared && !force) return shared;
  const request = buildPackList();
  shared = request;
  request.catch(() => {
    if (shared === request) shared = undefined;
  });
  return request;
}

export async function hasPack(packId: string): Promise<boolean> {
  return (await loadPacks()).some((pack) => pack.id === packId);
}

export async function openPackByRef(ref: EmojiRef): Promise<EmojiPack> {
  return packFromService(await fetchPack(ref.p), ref.k, false);
}

export async function createPack(title: string): Promise<EmojiPack> {
  const keyring = await readWritableKeyring();
  const id = crypto.randomUUID();
  const key = newPackKeyText();
  const manifest = await sealManifest(key, id, { title: cutTitle(title), items: [] });
  const record = await withSession(() => expectData(apiClient().POST("/v1/emoji/packs", { body: { id, manifest } })));
  await writeKeyring({ packs: [...keyring.packs, { id, key, own: true }] });
  invalidatePacks();
  return packFromService(record, key, true);
}

function packKeyOf(pack: EmojiPack): string {
  if (!pack.key) throw new Error("no pack key");
  return pack.key;
}

/** Seals and stores the manifest against the pack's version; answers the new version. */
export async function writeManifest(pack: EmojiPack, manifest: { title: string; items: ManifestItem[] }): Promise<number> {
  const sealed = await sealManifest(packKeyOf(pack), pack.id, { title: manifest.title, items: manifest.items.map(({ id, name }) => ({ id, name })) });
  const answer = await withSession(() =>
    expectData(apiClient().PUT("/v1/emoji/packs/{id}", { params: { path: { id: pack.id } }, body: { manifest: sealed, version: pack.version } })),
  );
  invalidatePacks();
  return typeof answer?.version === "number" ? answer.version : pack.version + 1;
}

const manifestItems = (pack: EmojiPack): ManifestItem[] => pack.items.map(({ id, name }) => ({ id, name }));

async function reread(pack: EmojiPack): Promise<EmojiPack> {
  return packFromService(await fetchPack(pack.id), pack.key, pack.own);
}

export async function addPackImages(pack: EmojiPack, files: readonly File[]): Promise<EmojiPack> {
  const key = packKeyOf(pack);
  const items = manifestItems(pack);
  for (const file of files) {
    const bytes = await emojiImageBytes(file);
    const id = crypto.randomUUID();
    const blob = await sealItem(key, pack.id, id, bytes);
    await withSession(() => expectData(apiClient().POST("/v1/emoji/packs/{id}/items", { params: { path: { id: pack.id } }, body: { id, blob } })));
    items.push({ id, name: freeItemName(itemNameOfFile(file.name), new Set(items.map((item) => item.name))) });
  }
  await writeManifest(pack, { title: pack.title, items });
  return reread(pack);
}

export async function renameEmoji(pack: EmojiPack, itemId: string, name: string): Promise<EmojiPack> {
  if (!isItemName(name) || pack.items.some((item) => item.id !== itemId && item.name === name)) throw new Error(BAD_NAME);
  const items = manifestItems(pack).map((item) => (item.id === itemId ? { ...item, name } : item));
  await writeManifest(pack, { title: pack.title, items });
  return reread(pack);
}

export async function retitlePack(pack: EmojiPack, title: string): Promise<EmojiPack> {
  const cut = cutTitle(title);
  const version = await writeManifest(pack, { title: cut, items: manifestItems(pack) });
  return { ...pack, title: cut, version };
}

export async function removeEmoji(pack: EmojiPack, itemId: string): Promise<EmojiPack> {
  await withSession(() =>
    expectData(apiClient().DELETE("/v1/emoji/packs/{id}/items/{itemId}", { params: { path: { id: pack.id, itemId } } })),
  );
  await writeManifest(pack, { title: pack.title, items: manifestItems(pack).filter((item) => item.id !== itemId) });
  return reread(pack);
}

export async function removePack(pack: EmojiPack): Promise<void> {
  const keyring = await readWritableKeyring();
  if (pack.own) await withSession(() => expectData(apiClient().DELETE("/v1/emoji/packs/{id}", { params: { path: { id: pack.id } } })));
  await writeKeyring({ packs: keyring.packs.filter((entry) => entry.id !== pack.id) });
  invalidatePacks();
}

export async function savePackFromRef(ref: EmojiRef): Promise<void> {
  if (!ref.k) return;
  const keyring = await readWritableKeyring();
  if (keyring.packs.some((entry) => entry.id === ref.p)) return;
  await writeKeyring({ packs: [...keyring.packs, { id: ref.p, key: ref.k, own: false }] });
  invalidatePacks();
}

/** The references of the text's custom codes, one per name, each from the first pack that has it. */
export function emojiRefsFor(text: string, packs: readonly EmojiPack[]): EmojiRef[] {
  const refs: EmojiRef[] = [];
  const taken = new Set<string>();
  for (const match of text.matchAll(EMOJI_CODE)) {
    const name = match[1]!;
    if (taken.has(name)) continue;
    for (const pack of packs) {
      const item = pack.items.find((candidate) => candidate.name === name);
      if (item) {
        refs.push(item.ref);
        taken.add(name);
        break;
      }
    }
  }
  return refs;
}
