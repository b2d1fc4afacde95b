import { createHash } from "node:crypto";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { readCoreManifest, readCoreModule } from "./core-module";

const bytes = Buffer.from("\0asm\x01\0\0\0");
const sha256 = createHash("sha256").update(bytes).digest("hex");
const file = join(mkdtempSync(join(tmpdir(), "core-module-")), "tw_core.wasm");
writeFileSync(file, bytes);

describe("readCoreModule", () => {
  it("is absent without a file", () => {
    expect(readCoreModule(undefined, undefined)).toBeNull();
    expect(readCoreModule("", sha256)).toBeNull();
  });

  it.each([
    ["with the expected digest", sha256],
    ["with the digest in capitals", sha256.toUpperCase()],
    ["without an expected digest", undefined],
  ])("names the module after its digest %s", (_case, expected) => {
    const module = readCoreModule(file, expected);
    expect(module?.sha256).toBe(sha256);
    expect(module?.path).toBe(`/wasm/tw_core-${sha256.slice(0, 16)}.wasm`);
    expect(Buffer.from(module?.bytes ?? []).equals(bytes)).toBe(true);
  });

  it("refuses a file that differs from its expected digest", () => {
    expect(() => readCoreModule(file, "0".repeat(64))).toThrow(/differs from the expected/);
  });
});

describe("readCoreManifest", () => {
  const manifest = (content: unknown) => {
    const path = join(mkdtempSync(join(tmpdir(), "core-manifest-")), "tw_core.json");
    writeFileSync(path, JSON.stringify(content));
    return path;
  };

  it("reads the module it names and checks it against its digest", () => {
    expect(readCoreManifest(manifest({ file, sha256 })).sha256).toBe(sha256);
    expect(() => readCoreManifest(manifest({ file, sha256: "f".repeat(64) }))).toThrow(/differs/);
  });

  it.each([{}, { file }, { file, sha256: "abc" }, { file: 7, sha256 }, { file: "", sha256 }])("refuses %o", (content) => {
    expect(() => readCoreManifest(manifest(content))).toThrow(/core manifest/);
  });
});
