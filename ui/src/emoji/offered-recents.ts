// The recents a picker shows: only values its own tabs offer, so that a status picker never turns a
// recent blocked look-alike, a plain emoji or a custom code into a status.
import { EmojiDataset } from "virtual:velmor-emoji-data";
import { animatedFileCode, isStatusBlockedEmoji, isStatusBlockedRecord, parseEmojiCode } from "./codes";
import type { CustomGroup, PickerMode } from "./search";

const CUSTOM_CODE = /^:[a-z0-9_]{2,32}:$/;

let catalogue: ReadonlySet<string> | undefined;
const inCatalogue = (hex: string) => (catalogue ??= new Set(EmojiDataset.map((record) => record.c))).has(hex);

export interface RecentSettings {
  mode: PickerMode;
  builtins: boolean;
  custom: readonly CustomGroup[];
}

export function offeredRecents(recents: readonly string[], { mode, builtins, custom }: RecentSettings): string[] {
  const status = mode === "status";
  const customValues = new Set(custom.flatMap((group) => group.items.map((item) => item.value)));
  return recents.filter((value) => {
    const code = parseEmojiCode(value);
    if (code?.kind === "ss") return builtins;
    if (code?.kind === "f3") return builtins && inCatalogue(code.hex) && !(status && isStatusBlockedRecord(code.hex));
    if (CUSTOM_CODE.test(value)) return customValues.has(value);
    if (value.startsWith("icon:")) return false;
    return !status || (animatedFileCode(value) !== null && !isStatusBlockedEmoji(value));
  });
}
