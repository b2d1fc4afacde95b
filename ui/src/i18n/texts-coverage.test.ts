// Every English text that the code shows must have its Arabic entry with the same placeholders:
// the texts given to `translate` and `plural` as literals, and every string of a `textTable`. A
// `translate` argument that is no literal must have a type of string literals (a `textTable` keeps
// them), each of which is checked; any other argument could be a text the check cannot see.
import { readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";
import { placeholderNames } from "./placeholders";
import { AR_TEXTS } from "./texts-ar";

const SRC = join(__dirname, "..");

interface Use {
  text: string;
  kind: "text" | "plural";
  where: string;
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) && !name.endsWith(".d.ts") ? [path] : [];
  });
}

function literal(node: ts.Node | undefined): string | undefined {
  return node && (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) ? node.text : undefined;
}

function stringsIn(node: ts.Node): string[] {
  const found: string[] = [];
  const visit = (child: ts.Node) => {
    const text = literal(child);
    const isKey = ts.isPropertyAssignment(child.parent) && child.parent.name === child;
    if (text !== undefined && !isKey) found.push(text);
    ts.forEachChild(child, visit);
  };
  ts.forEachChild(node, visit);
  return found;
}

/** A program of the files with the client's compiler options, for their types. */
function programOf(files: string[]): ts.Program {
  const root = join(SRC, "..");
  const config = ts.parseJsonConfigFileContent(ts.readConfigFile(join(root, "tsconfig.json"), ts.sys.readFile).config, ts.sys, root);
  return ts.createProgram(files, { ...config.options, noEmit: true });
}

/** The texts an argument can be: its string literal types, or undefined when it can be any text. */
function literalTypes(checker: ts.TypeChecker, node: ts.Expression): string[] | undefined {
  const type = checker.getTypeAtLocation(node);
  const members = type.isUnion() ? type.types : [type];
  const texts = members.map((member) => (member.isStringLiteral() ? member.value : undefined));
  return texts.every((text) => text !== undefined) ? (texts as string[]) : undefined;
}

export function textUses(files: string[]): { uses: Use[]; unchecked: string[] } {
  const uses: Use[] = [];
  const unchecked: string[] = [];
  const program = programOf(files);
  const checker = program.getTypeChecker();
  for (const file of files) {
    const source = program.getSourceFile(file);
    if (!source) throw new Error(`${file} is not in the program`);
    const visit = (node: ts.Node) => {
      if (ts.isCallExpression(node) && ts.isIdentifier(node.expression)) {
        const where = `${relative(SRC, file)}:${source.getLineAndCharacterOfPosition(node.getStart()).line + 1}`;
        const [first, second, third] = node.arguments;
        switch (node.expression.text) {
          case "translate": {
            if (!first) break;
            const text = literal(first);
            const texts = text !== undefined ? [text] : literalTypes(checker, first);
            if (texts) for (const each of texts) uses.push({ text: each, kind: "text", where });
            else unchecked.push(where);
            break;
          }
          case "plural": {
            const singular = literal(second);
            const pluralWord = literal(third);
            if (singular !== undefined && pluralWord !== undefined) {
              uses.push({ text: `${singular}|${pluralWord}`, kind: "plural", where });
            } else if (second || third) unchecked.push(where);
            break;
          }
          case "textTable":
            if (first) for (const text of stringsIn(first)) uses.push({ text, kind: "text", where });
            break;
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
  }
  return { uses, unchecked };
}

describe("the Arabic table", () => {
  const files = sourceFiles(SRC).filter((file) => !file.includes(`${join("i18n", "translate.ts")}`));
  const { uses, unchecked } = textUses(files);

  it("finds the texts of the code", () => {
    expect(uses.map((use) => use.text)).toEqual(expect.arrayContaining(["Page not found", "{n} unread"]));
  });

  it("has an entry for every text the code shows", () => {
    const missing = uses.filter((use) => AR_TEXTS[use.text] === undefined).map((use) => `${use.where}: ${use.text}`);
    expect(missing).toEqual([]);
  });

  it("has six forms for every plural the code uses", () => {
    const wrong = uses
      .filter((use) => use.kind === "plural" && AR_TEXTS[use.text]?.split("|").length !== 6)
      .map((use) => `${use.where}: ${use.text}`);
    expect(wrong).toEqual([]);
  });

  it("is given no text that it cannot see: neither a literal nor from a textTable", () => {
    expect(unchecked).toEqual([]);
  });

  it("keeps the placeholders of every key", () => {
    const wrong = Object.entries(AR_TEXTS).flatMap(([english, arabic]) => {
      const isPlural = english.includes("|") && arabic.split("|").length === 6;
      if (isPlural) {
        return arabic
          .split("|")
          .filter((form) => placeholderNames(form).some((name) => name !== "n"))
          .map((form) => `${english}: ${form}`);
      }
      return placeholderNames(english).join() === placeholderNames(arabic).join() ? [] : [`${english}: ${arabic}`];
    });
    expect(wrong).toEqual([]);
  });

  it.each([
    ["Continue", "متابعة"],
    ["Cancel", "إلغاء"],
    ["{n} unread", "{n} غير مقروءة"],
    ["Page not found", "الصفحة غير موجودة"],
    ["day|days", "{n} يوم|يوم واحد|يومان|{n} أيام|{n} يومًا|{n} يوم"],
  ])("holds %s as written", (english, arabic) => {
    expect(AR_TEXTS[english]).toBe(arabic);
  });

  it.each(["file|files", "person|people"])("holds the plural %s with six forms", (key) => {
    expect(AR_TEXTS[key]?.split("|")).toHaveLength(6);
  });
});

describe("the texts check", () => {
  // The check itself must see the forms of use that it claims to see.
  it("reads literals, plurals and tables, and reports arguments that can be any text", async () => {
    const { mkdtempSync, writeFileSync } = await import("node:fs");
    const { tmpdir } = await import("node:os");
    const dir = mkdtempSync(join(tmpdir(), "texts-"));
    const file = join(dir, "sample.tsx");
    writeFileSync(
      file,
      [
        "declare function translate(text: string, values?: object): string;",
        "declare function plural(n: number, one: string, many: string): string;",
        "declare const n: number;",
        "declare const given: string;",
        "function textTable<const T>(table: T): T { return table; }",
        'translate("One {x}", { x: 1 });',
        "translate(`Two`);",
        "translate(`Three ${n}`);",
        'plural(n, "day", "days");',
        'const LABELS = textTable({ a: "Four", b: ["Five"] });',
        "translate(LABELS.a);",
        'const CHOICES = textTable([{ value: 1, label: "Six" }, { value: 2, label: "Seven" }]);',
        "CHOICES.map((choice) => translate(choice.label));",
        'translate(n > 1 ? "Eight" : "Nine");',
        "translate(given);",
        'const loose: { label: string }[] = [{ label: "Ten" }];',
        "loose.map((entry) => translate(entry.label));",
      ].join("\n"),
    );
    const { uses, unchecked } = textUses([file]);
    expect(uses.map((use) => [use.kind, use.text])).toEqual([
      ["text", "One {x}"],
      ["text", "Two"],
      ["plural", "day|days"],
      ["text", "Four"],
      ["text", "Five"],
      ["text", "Four"],
      ["text", "Six"],
      ["text", "Seven"],
      ["text", "Six"],
      ["text", "Seven"],
      ["text", "Eight"],
      ["text", "Nine"],
    ]);
    expect(unchecked.map((where) => where.split(":").pop())).toEqual(["8", "15", "17"]);
  });
});
