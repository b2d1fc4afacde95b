// Serves the emoji data to the page as the module "virtual:velmor-emoji-data": the file the build
// wrote (VELMOR_EMOJI_DATA_MODULE, from build-tools/build-emoji.ts), else the same data built now from
// this machine's sources, so that tests and plain `npm run build` need no earlier step.
import { readFileSync } from "node:fs";
import type { Plugin } from "vite";
import { buildCheckedEmojiData, emojiDataModule, readEmojiSources } from "./emoji-data";

export const EMOJI_DATA_MODULE = "virtual:velmor-emoji-data";
const RESOLVED = `\0${EMOJI_DATA_MODULE}`;

export function emojiData(builtModule: string | undefined): Plugin {
  let source: string | undefined;
  return {
    name: "velmor-emoji-data",
    resolveId: (id) => (id === EMOJI_DATA_MODULE ? RESOLVED : undefined),
    load(id) {
      if (id !== RESOLVED) return undefined;
      source ??= builtModule ? readFileSync(builtModule, "utf8") : emojiDataModule(buildCheckedEmojiData(readEmojiSources()));
      return source;
    },
  };
}
