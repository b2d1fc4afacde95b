// Keyword search over every emoji the picker offers, in sections of at most 96 built-in results each.
import type { ReactNode } from "react";
import { animatedEmojiGroups, EmojiDataset, emojiKeywords, pickerGroups } from "virtual:velmor-emoji-data";
import { translate } from "../i18n";
import { animatedFileCode, isStatusBlockedEmoji, isStatusBlockedRecord, threeDCode, type SymbolCode } from "./codes";
import { keywordLabel, symbolLabel } from "./labels";
import { symbolPalettes, symbolShapes } from "./symbols";

export const SEARCH_LIMIT = 96;

export type PickerMode = "chat" | "status";

export interface CustomItem {
  value: string;
  label: string;
  node: ReactNode;
}

export interface CustomGroup {
  id: string;
  label: string;
  icon: ReactNode;
  items: CustomItem[];
}

export type PickItem =
  | { kind: "symbol"; value: string; label: string; symbol: SymbolCode }
  | { kind: "animated"; value: string; label: string }
  | { kind: "3d"; value: string; label: string; hex: string }
  | { kind: "emoji"; value: string; label: string }
  | { kind: "custom"; value: string; label: string; node: ReactNode };

export type SectionId = "velmor" | "animated" | "3d" | "emoji" | "custom";

export interface SearchSection {
  id: SectionId;
  items: PickItem[];
}

export function symbolValue(symbol: SymbolCode): string {
  return `:${symbol.glow ? "ssg" : "ss"}_${symbol.shape}_${symbol.colour}:`;
}

export function symbolItem(symbol: SymbolCode): PickItem {
  return { kind: "symbol", value: symbolValue(symbol), label: symbolLabel(symbol), symbol };
}

interface Candidate<T> {
  text: string;
  item: T;
}

interface Candidates {
  symbols: Candidate<SymbolCode>[];
  animated: Candidate<string>[];
  threeD: Candidate<(typeof EmojiDataset)[number]>[];
  plain: Candidate<string>[];
}

let candidates: Candidates | undefined;

/** Every built-in candidate with its lower-cased search text, made once. */
function builtInCandidates(): Candidates {
  if (candidates) return candidates;
  const symbols: Candidate<SymbolCode>[] = [];
  for (const shape of symbolShapes) {
    for (const glow of [true, false]) {
      for (const palette of symbolPalettes) {
        const name = translate(palette.name);
        const text = [shape.words, palette.colour, palette.name, name === palette.name ? "" : name, glow ? "glow glowing neon light" : "", "velmor"]
          .filter(Boolean)
          .join(" ")
          .toLowerCase();
        symbols.push({ text, item: { shape: shape.shape, colour: palette.colour, glow } });
      }
    }
  }
  const keywordCandidate = (emoji: string) => ({ text: keywordLabel(emoji).toLowerCase(), item: emoji });
  const animated = animatedEmojiGroups.flatMap((group) => group.emoji).map(keywordCandidate);
  const threeD = EmojiDataset.map((record) => ({ text: record.k, item: record }));
  const plain = [...new Set(pickerGroups.flatMap((group) => group.emoji))].filter((emoji) => !animatedFileCode(emoji)).map(keywordCandidate);
  candidates = { symbols, animated, threeD, plain };
  return candidates;
}

/** The search words: the text trimmed, lower-cased and split at runs of white space. */
export function searchWords(query: string): string[] {
  const trimmed = query.trim().toLowerCase();
  return trimmed ? trimmed.split(/\s+/) : [];
}

function matches(text: string, words: readonly string[]): boolean {
  for (const word of words) if (!text.includes(word)) return false;
  return true;
}

function firstMatches<T>(list: readonly Candidate<T>[], words: readonly string[], keep: (item: T) => boolean, limit = SEARCH_LIMIT): T[] {
  const found: T[] = [];
  for (const candidate of list) {
    if (found.length >= limit) break;
    if (keep(candidate.item) && matches(candidate.text, words)) found.push(candidate.item);
  }
  return found;
}

export interface SearchOptions {
  mode: PickerMode;
  builtins: boolean;
  custom: readonly CustomGroup[];
}

/** The result sections of a search, without the empty ones; none for a blank text. */
export function searchEmoji(query: string, { mode, builtins, custom }: SearchOptions): SearchSection[] {
  const words = searchWords(query);
  if (!words.length) return [];
  const all = builtInCandidates();
  const status = mode === "status";
  const sections: SearchSection[] = [];
  const add = (id: SectionId, items: PickItem[]) => {
    if (items.length) sections.push({ id, items });
  };
  if (builtins) add("velmor", firstMatches(all.symbols, words, () => true).map(symbolItem));
  add(
    "animated",
    firstMatches(all.animated, words, (emoji) => !status || !isStatusBlockedEmoji(emoji)).map((emoji) => ({
      kind: "animated",
      value: emoji,
      label: keywordLabel(emoji),
    })),
  );
  if (builtins) {
    add(
      "3d",
      firstMatches(all.threeD, words, (record) => !status || !isStatusBlockedRecord(record.c)).map((record) => ({
        kind: "3d",
        value: threeDCode(record.c),
        label: record.n,
        hex: record.c,
      })),
    );
  }
  if (!status) {
    add("emoji", firstMatches(all.plain, words, () => true).map((emoji) => ({ kind: "emoji", value: emoji, label: keywordLabel(emoji) })));
  }
  add(
    "custom",
    custom.flatMap((group) =>
      group.items
        .filter((item) => matches(item.label.toLowerCase(), words) || matches(item.value.toLowerCase(), words))
        .map((item): PickItem => ({ kind: "custom", value: item.value, label: item.label, node: item.node })),
    ),
  );
  return sections;
}
