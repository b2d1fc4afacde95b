// The emoji status rule's data, built once per process from the same sources and rules as the web
// client's emoji data (ui/build-tools/emoji-data.ts) and its symbol list (ui/src/emoji/symbols.ts).
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { statusAccepted, type StatusCatalogue } from "../../ui/src/emoji/status-rule.ts";

interface EmojiDataTools {
  buildCheckedEmojiData(sources: unknown): { EmojiDataset: { c: string }[]; animatedEmojiCodes: string[] };
  readEmojiSources(): unknown;
}
interface SymbolTables {
  symbolShapes: readonly { shape: string }[];
  symbolPalettes: readonly { colour: string }[];
}

// Loaded by absolute path at run time (under tsx and, in the web client's unit tests, under Vite):
// the web client's modules are type-checked by its own build.
const uiDir = join(dirname(fileURLToPath(import.meta.url)), "../../ui");
const modulePath = (path: string) => join(uiDir, path);

let loading: Promise<StatusCatalogue> | undefined;

export function loadStatusCatalogue(): Promise<StatusCatalogue> {
  return (loading ??= (async () => {
    const tools = (await import(modulePath("build-tools/emoji-data.ts"))) as EmojiDataTools;
    const symbols = (await import(modulePath("src/emoji/symbols.ts"))) as SymbolTables;
    const data = tools.buildCheckedEmojiData(tools.readEmojiSources());
    return {
      animatedCodes: new Set(data.animatedEmojiCodes),
      threeDCodes: new Set(data.EmojiDataset.map((record) => record.c)),
      symbolShapes: new Set(symbols.symbolShapes.map((shape) => shape.shape)),
      symbolColours: new Set(symbols.symbolPalettes.map((palette) => palette.colour)),
    };
  })());
}

export { statusAccepted, type StatusCatalogue };
