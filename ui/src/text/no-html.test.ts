// Texts of users and of the service are never parsed as markup: no source file may hand the page HTML.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { expect, it } from "vitest";

const SRC = join(__dirname, "..");
const MARKUP_SINKS = /dangerouslySetInnerHTML|\binnerHTML\b|\bouterHTML\b|insertAdjacentHTML|document\.write(?:ln)?\b/;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(tsx?|js)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

it("has no markup sink in any source file", () => {
  const offending = sourceFiles(SRC).filter((file) => MARKUP_SINKS.test(readFileSync(file, "utf8"))).map((file) => relative(SRC, file));
  expect(offending).toEqual([]);
});
