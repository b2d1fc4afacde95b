// Emoji packs and keyrings. Own packs hold only what the client sealed (manifest and item blobs);
// official packs hold a plain JSON manifest and plain images. Item ids are unique service-wide.
import { randomUUID } from "node:crypto";
import { fixtureEmojiPng } from "./emoji-fixture-images.ts";

export interface StoredPack {
  id: string;
  /** The account that made it; none for the service's own packs. */
  owner?: string;
  official: boolean;
  reserved: boolean;
  blocked: boolean;
  version: number;
  manifest: Buffer;
  /** Item ids in upload order. */
  items: string[];
}

export interface OfficialPackInput {
  title: string;
  reserved: boolean;
  items: { name: string; image: Buffer }[];
}

export const OFFICIAL_PACK_ID = "0f1c1a10-0000-4000-8000-000000000001";
export const RESERVED_PACK_ID = "0f1c1a10-0000-4000-8000-000000000002";

export class EmojiStore {
  readonly keyrings = new Map<string, Buffer>();
  private readonly packs = new Map<string, StoredPack>();
  private readonly itemBytes = new Map<string, { packId: string; bytes: Buffer }>();

  constructor() {
    this.addFixtures();
  }

  clear(): void {
    this.keyrings.clear();
    this.packs.clear();
    this.itemBytes.clear();
    this.addFixtures();
  }

  pack(id: string): StoredPack | undefined {
    return this.packs.get(id);
  }

  officialPacks(): StoredPack[] {
    return [...this.packs.values()].filter((pack) => pack.official);
  }

  ownedBy(accountId: string): number {
    let count = 0;
    for (const pack of this.packs.values()) if (pack.owner === accountId) count += 1;
    return count;
  }

  create(pack: StoredPack): StoredPack {
    this.packs.set(pack.id, pack);
    return pack;
  }

  remove(pack: StoredPack): void {
    for (const item of pack.items) this.itemBytes.delete(item);
    this.packs.delete(pack.id);
  }

  hasItem(itemId: string): boolean {
    return this.itemBytes.has(itemId);
  }

  addItem(pack: StoredPack, itemId: string, bytes: Buffer): void {
    this.itemBytes.set(itemId, { packId: pack.id, bytes });
    pack.items.push(itemId);
  }

  removeItem(pack: StoredPack, itemId: string): boolean {
    const at = pack.items.indexOf(itemId);
    if (at < 0) return false;
    pack.items.splice(at, 1);
    this.itemBytes.delete(itemId);
    return true;
  }

  /** An item's bytes with its pack, while both exist. */
  item(itemId: string): { pack: StoredPack; bytes: Buffer } | undefined {
    const item = this.itemBytes.get(itemId);
    const pack = item && this.packs.get(item.packId);
    return item && pack ? { pack, bytes: item.bytes } : undefined;
  }

  /** A pack of the service: its manifest is plain JSON and its items plain images. */
  addOfficial(input: OfficialPackInput, id: string = randomUUID()): StoredPack {
    const items = input.items.map((item) => ({ id: randomUUID(), name: item.name, image: item.image }));
    const manifest = Buffer.from(JSON.stringify({ title: input.title, items: items.map(({ id: itemId, name }) => ({ id: itemId, name })) }));
    const pack = this.create({ id, official: true, reserved: input.reserved, blocked: false, version: 1, manifest, items: [] });
    for (const item of items) this.addItem(pack, item.id, item.image);
    return pack;
  }

  private addFixtures(): void {
    const items = (names: string[], hue: number) => names.map((name, index) => ({ name, image: fixtureEmojiPng(hue + index * 40) }));
    this.addOfficial({ title: "Velmor basics", reserved: false, items: items(["wave", "thumbs", "spark"], 10) }, OFFICIAL_PACK_ID);
    this.addOfficial({ title: "Velmor team", reserved: true, items: items(["team_check", "team_star"], 200) }, RESERVED_PACK_ID);
  }
}
