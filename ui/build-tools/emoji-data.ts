// Builds the web client's emoji data from Unicode's emoji-test.txt, the English CLDR annotations and
// the committed curation file, and checks it before anything is written.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { AnimatedGroup, EmojiData, EmojiRecord, PickerGroup } from "../src/emoji/dataset";
import { CATALOGUE_GROUPS, codePointsHex, THREE_D_HEX } from "../src/emoji/dataset";

export const EMOJI_TEST_FILE = "/usr/share/unicode/emoji/emoji-test.txt";
export const CURATION_FILE = join(dirname(fileURLToPath(import.meta.url)), "emoji-curation.json");

export interface TestEntry {
  codePoints: number[];
  qualification: string;
  version: string;
  name: string;
  group: string;
  subgroup: string;
}

/** One line per emoji: "1F600 ; fully-qualified # 😀 E1.0 grinning face", under "# group:" and "# subgroup:". */
export function parseEmojiTest(text: string): TestEntry[] {
  const entries: TestEntry[] = [];
  let group = "";
  let subgroup = "";
  for (const line of text.split("\n")) {
    const heading = /^# (group|subgroup): (.+)$/.exec(line);
    if (heading) {
      if (heading[1] === "group") group = heading[2]!.trim();
      else subgroup = heading[2]!.trim();
      continue;
    }
    const entry = /^([0-9A-F ]+);\s*([a-z-]+)\s*#\s*\S+\s+E(\d+\.\d+)\s+(.+)$/.exec(line);
    if (!entry) continue;
    entries.push({
      codePoints: entry[1]!.trim().split(/\s+/).map((hex) => Number.parseInt(hex, 16)),
      qualification: entry[2]!,
      version: entry[3]!,
      name: entry[4]!.trim(),
      group,
      subgroup,
    });
  }
  return entries;
}

/** CLDR keywords by emoji text without variation selectors. */
export type Annotations = Map<string, string[]>;

export function parseAnnotations(...documents: unknown[]): Annotations {
  const annotations: Annotations = new Map();
  for (const document of documents) {
    const root = document as Record<string, { annotations?: Record<string, { default?: string[] }> }>;
    const table = (root.annotations ?? root.annotationsDerived)?.annotations ?? {};
    for (const [emoji, entry] of Object.entries(table)) {
      if (!annotations.has(emoji) && Array.isArray(entry.default)) annotations.set(emoji, entry.default);
    }
  }
  return annotations;
}

export interface CurationGroup {
  id: string;
  label?: string;
  title?: string;
  icon?: string;
  lead: string[];
  subgroups: string[];
}

export interface Curation {
  picker: CurationGroup[];
  animated: CurationGroup[];
}

export interface EmojiSources {
  entries: TestEntry[];
  annotations: Annotations;
  curation: Curation;
  /** A deployment's own lists of what its web host serves, replacing the defaults. */
  threeDCodes?: ReadonlySet<string>;
  animatedCodes?: ReadonlySet<string>;
}

const isSkinTone = (cp: number) => cp >= 0x1f3fb && cp <= 0x1f3ff;
const isRegionalIndicator = (cp: number) => cp >= 0x1f1e6 && cp <= 0x1f1ff;
const isTag = (cp: number) => cp >= 0xe0020 && cp <= 0xe007f;
const VARIATION_SELECTOR = /\uFE0F/g;

/** A fully-qualified emoji of the nine groups, without skin tones or country and subdivision flags. */
export function isPlainEmoji(entry: TestEntry): boolean {
  return (
    entry.qualification === "fully-qualified" &&
    (CATALOGUE_GROUPS as readonly string[]).includes(entry.group) &&
    !entry.codePoints.some((cp) => isSkinTone(cp) || isRegionalIndicator(cp) || isTag(cp))
  );
}

/** Lower-cased words of a name or keyword, without the quotes and punctuation around them. */
export function wordsOf(text: string): string[] {
  return text
    .toLowerCase()
    .split(/\s+/)
    .map((word) => word.replace(/^[“”"‘’(,:]+|[“”"‘’),:]+$/g, ""))
    .filter((word) => word !== "");
}

function keywordsFor(entry: TestEntry, annotations: Annotations): string[] {
  return annotations.get(String.fromCodePoint(...entry.codePoints).replace(VARIATION_SELECTOR, "")) ?? [];
}

function keyText(entry: TestEntry, annotations: Annotations): string {
  const words = new Set([...wordsOf(entry.name), ...keywordsFor(entry, annotations).flatMap(wordsOf)]);
  return [...words].sort().join(" ");
}

/** The name, then the keywords that are not already words of it, as CLDR writes them. */
function keywordText(entry: TestEntry, annotations: Annotations): string {
  const nameWords = new Set(wordsOf(entry.name));
  const extra = keywordsFor(entry, annotations).filter((keyword) => !nameWords.has(keyword.toLowerCase()));
  return [entry.name, ...extra].join(" ");
}

function compareCodePoints(a: string, b: string): number {
  const left = Array.from(a, (char) => char.codePointAt(0)!);
  const right = Array.from(b, (char) => char.codePointAt(0)!);
  for (let at = 0; at < Math.min(left.length, right.length); at++) {
    if (left[at] !== right[at]) return left[at]! - right[at]!;
  }
  return left.length - right.length;
}

/** A curated group's emoji: its leading emoji, then its subgroups' plain emoji in Unicode order, once each. */
function curatedEmoji(group: CurationGroup, bySubgroup: Map<string, TestEntry[]>, byText: Map<string, TestEntry>): string[] {
  const emoji: string[] = [];
  for (const lead of group.lead) {
    if (!byText.has(lead)) throw new Error(`emoji curation: group "${group.id}" leads with ${lead}, which is no plain emoji`);
    emoji.push(lead);
  }
  for (const subgroup of group.subgroups) {
    const entries = bySubgroup.get(subgroup);
    if (!entries) throw new Error(`emoji curation: group "${group.id}" names the unknown subgroup "${subgroup}"`);
    for (const entry of entries) emoji.push(String.fromCodePoint(...entry.codePoints));
  }
  return [...new Set(emoji)];
}

export function buildEmojiData(sources: EmojiSources): EmojiData {
  const plain = sources.entries.filter(isPlainEmoji);
  const byText = new Map(plain.map((entry) => [String.fromCodePoint(...entry.codePoints), entry]));
  const bySubgroup = new Map<string, TestEntry[]>();
  for (const entry of plain) bySubgroup.set(entry.subgroup, [...(bySubgroup.get(entry.subgroup) ?? []), entry]);

  const EmojiDataset: EmojiRecord[] = plain
    .filter((entry) => entry.codePoints.length <= 5)
    .map((entry) => ({
      c: entry.codePoints.map((cp) => cp.toString(16)).join("_"),
      g: String.fromCodePoint(...entry.codePoints),
      n: entry.name,
      k: keyText(entry, sources.annotations),
      grp: entry.group,
    }))
    .filter((record) => record.c.length <= 26 && (!sources.threeDCodes || sources.threeDCodes.has(record.c)));

  const pickerGroups: PickerGroup[] = sources.curation.picker.map((group) => ({
    id: group.id,
    label: group.label ?? group.id,
    icon: group.icon ?? "",
    emoji: curatedEmoji(group, bySubgroup, byText),
  }));

  // Every animated emoji is in one group only, the first that names it.
  const animatedSeen = new Set<string>();
  const animatedEmojiGroups: AnimatedGroup[] = sources.curation.animated.map((group) => ({
    id: group.id,
    title: group.title ?? group.id,
    emoji: curatedEmoji(group, bySubgroup, byText).filter((emoji) => {
      if (animatedSeen.has(emoji) || (sources.animatedCodes && !sources.animatedCodes.has(codePointsHex(emoji)))) return false;
      animatedSeen.add(emoji);
      return true;
    }),
  }));
  const animatedEmojiCodes = animatedEmojiGroups.flatMap((group) => group.emoji.map(codePointsHex));

  const keyed = new Set([...pickerGroups, ...animatedEmojiGroups].flatMap((group) => group.emoji));
  const emojiKeywords = Object.fromEntries(
    [...keyed].sort(compareCodePoints).map((emoji) => [emoji, keywordText(byText.get(emoji)!, sources.annotations)]),
  );
  return { EmojiDataset, emojiKeywords, animatedEmojiCodes, animatedEmojiGroups, pickerGroups };
}

/** The rules the data must keep; each broken one is one line of the result. */
export function checkEmojiData(data: EmojiData): string[] {
  const faults: string[] = [];
  for (const record of data.EmojiDataset) {
    if (codePointsHex(record.g) !== record.c) faults.push(`3D record ${record.c}: its characters are not its code points`);
    if (!THREE_D_HEX.test(record.c) || record.c.length > 26) faults.push(`3D record ${record.c}: no valid 3D code`);
  }
  const keys = Object.keys(data.emojiKeywords);
  for (let at = 1; at < keys.length; at++) {
    if (compareCodePoints(keys[at - 1]!, keys[at]!) >= 0) {
      faults.push(`keywords: ${keys[at]} (${codePointsHex(keys[at]!)}) is out of code-point order`);
    }
  }
  for (const group of [...data.pickerGroups, ...data.animatedEmojiGroups]) {
    for (const emoji of group.emoji) {
      if (!data.emojiKeywords[emoji]?.trim()) faults.push(`group "${group.id}": ${emoji} has no keywords`);
    }
  }
  for (const code of data.animatedEmojiCodes) {
    if (!THREE_D_HEX.test(code)) faults.push(`animated code ${code} is not hex code points`);
  }
  return faults;
}

/** The data from the files of this machine: Debian's unicode-data and the pinned CLDR packages. */
export function readEmojiSources(options: { threeDCodes?: ReadonlySet<string>; animatedCodes?: ReadonlySet<string> } = {}): EmojiSources {
  const require = createRequire(import.meta.url);
  const json = (file: string) => JSON.parse(readFileSync(file, "utf8")) as unknown;
  return {
    entries: parseEmojiTest(readFileSync(EMOJI_TEST_FILE, "utf8")),
    annotations: parseAnnotations(
      json(require.resolve("cldr-annotations-full/annotations/en/annotations.json")),
      json(require.resolve("cldr-annotations-derived-full/annotationsDerived/en/annotations.json")),
    ),
    curation: json(CURATION_FILE) as Curation,
    ...options,
  };
}

/** Builds and checks the data; a broken rule fails with every fault listed. */
export function buildCheckedEmojiData(sources: EmojiSources): EmojiData {
  const data = buildEmojiData(sources);
  const faults = checkEmojiData(data);
  if (faults.length) throw new Error(`emoji data breaks its rules:\n  ${faults.join("\n  ")}`);
  return data;
}

/** The page module: each table as one JSON text, which parses faster than the same object literal. */
export function emojiDataModule(data: EmojiData): string {
  const parsed = (value: unknown) => `JSON.parse(${JSON.stringify(JSON.stringify(value))})`;
  return [
    `export const EmojiDataset = ${parsed(data.EmojiDataset)};`,
    `export const emojiKeywords = ${parsed(data.emojiKeywords)};`,
    `export const animatedEmojiCodes = new Set(${parsed(data.animatedEmojiCodes)});`,
    `export const animatedEmojiGroups = ${parsed(data.animatedEmojiGroups)};`,
    `export const pickerGroups = ${parsed(data.pickerGroups)};`,
    "",
  ].join("\n");
}
