// What a page bundle of the client's views needs beyond plain modules, as the client's own build has it:
// relative imports resolved with the file names' exact case (the kit holds both `Avatar.tsx` and
// `avatar.ts`), and the emoji data module built from this machine's sources.
import { existsSync, readdirSync, statSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import type { Plugin } from "esbuild";
import { buildCheckedEmojiData, emojiDataModule, readEmojiSources } from "../ui/build-tools/emoji-data";

const EXTENSIONS = ["", ".tsx", ".ts", ".jsx", ".js", ".mjs"];

/** The file of the exact name in its folder, if it is one. */
function exactFile(path: string): string | undefined {
  const dir = dirname(path);
  if (!existsSync(dir) || !readdirSync(dir).includes(basename(path))) return undefined;
  return statSync(path).isFile() ? path : undefined;
}

function resolveExactly(base: string): string | undefined {
  for (const extension of EXTENSIONS) {
    const found = exactFile(base + extension);
    if (found) return found;
  }
  for (const extension of EXTENSIONS.slice(1)) {
    const found = exactFile(join(base, `index${extension}`));
    if (found) return found;
  }
  return undefined;
}

export const exactCaseImports: Plugin = {
  name: "exact-case-imports",
  setup(build) {
    build.onResolve({ filter: /^\.\.?(\/|$)/ }, (args) => {
      const path = resolveExactly(resolve(args.resolveDir, args.path));
      return path ? { path } : undefined;
    });
  },
};

export const emojiDataModulePlugin: Plugin = {
  name: "emoji-data",
  setup(build) {
    build.onResolve({ filter: /^virtual:velmor-emoji-data$/ }, () => ({ path: "emoji-data", namespace: "emoji-data" }));
    build.onLoad({ filter: /.*/, namespace: "emoji-data" }, () => ({ contents: emojiDataModule(buildCheckedEmojiData(readEmojiSources())), loader: "js" }));
  },
};
