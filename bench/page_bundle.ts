// A benchmark module bundled for a page: one script that puts the module's exports on `globalName`.
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const root = join(__dirname, "..");

export async function pageBundle(
  entry: string,
  globalName: string,
  define: Record<string, string> = {},
  options: Pick<import("esbuild").BuildOptions, "plugins" | "loader" | "jsx"> = {},
): Promise<string> {
  const esbuild = (await import(pathToFileURL(join(root, "ui/node_modules/esbuild/lib/main.js")).href)) as typeof import("esbuild");
  const bundled = await esbuild.build({ entryPoints: [entry], bundle: true, format: "iife", globalName, write: false, define, logLevel: "error", ...options });
  return bundled.outputFiles[0]!.text;
}
