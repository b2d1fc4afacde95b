// Item names of custom emoji: 2 to 32 of a-z, 0-9 and "_", made from file names and typed names.
import { EMOJI_CODE_PATTERN } from "../message";

export const MAX_ITEM_NAME = 32;
const BASE_NAME = 28;

/** A file name's item name: without its last extension, lower-cased, other runs as "_", cut to 28; else "emoji". */
export function itemNameOfFile(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const stem = dot >= 0 ? fileName.slice(0, dot) : fileName;
  const name = stem
    .toLowerCase()
    .replace(/[^a-z0-9_]+/g, "_")
    .replace(/^_+|_+$/g, "")
    .slice(0, BASE_NAME);
  return name.length < 2 ? "emoji" : name;
}

/** The name, or the first of name_2, name_3… not taken; the base shortens to keep within 32 characters. */
export function freeItemName(name: string, taken: ReadonlySet<string>): string {
  if (!taken.has(name)) return name;
  for (let n = 2; ; n += 1) {
    const suffix = `_${n}`;
    const candidate = `${name.slice(0, MAX_ITEM_NAME - suffix.length)}${suffix}`;
    if (!taken.has(candidate)) return candidate;
  }
}

/** A typed name as the name field keeps it: lower-cased, only a-z, 0-9 and "_". */
export function cleanTypedName(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9_]/g, "");
}

export const isItemName = (name: string): boolean => EMOJI_CODE_PATTERN.test(name);
