import { createHash } from "node:crypto";
import { describe, expect, test, vi } from "vitest";
import { coreModuleBytes } from "../../test/core-module";
import { coreLoader, INTEGRITY_FAILED } from "./load-core";

const PATH = "/wasm/tw_core-0123456789abcdef.wasm";
const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

/** A fetch answering each call with the next of `bodies` (the last one repeats). */
function fakeFetch(...bodies: Uint8Array[]) {
  const fetch = vi.fn(async (_url: string, _init?: RequestInit) => {
    const body = bodies[Math.min(fetch.mock.calls.length - 1, bodies.length - 1)]!;
    return new Response(body.slice());
  });
  vi.stubGlobal("fetch", fetch);
  return fetch;
}

describe("loadCore", () => {
  const module = coreModuleBytes();

  test("calls made together share one fetch, made without credentials from the cache", async () => {
    const fetch = fakeFetch(module);
    const load = coreLoader({ path: PATH, sha256: sha256(module) });
    await Promise.all([load(), load()]);
    await load();
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledWith(PATH, { credentials: "omit", cache: "force-cache" });
  });

  test("a module differing in one bit fails its check, and the next call fetches again", async () => {
    const flipped = module.slice();
    flipped[module.length >> 1]! ^= 0x10;
    const fetch = fakeFetch(flipped, module);
    const load = coreLoader({ path: PATH, sha256: sha256(module) });
    await expect(load()).rejects.toThrow(INTEGRITY_FAILED);
    await load();
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  test("a failed instantiation is forgotten too", async () => {
    const garbage = new Uint8Array([0, 97, 115, 109, 9, 9, 9, 9]);
    const fetch = fakeFetch(garbage);
    const load = coreLoader({ path: PATH, sha256: sha256(garbage) });
    await expect(load()).rejects.toBeInstanceOf(WebAssembly.CompileError);
    await expect(load()).rejects.toBeInstanceOf(WebAssembly.CompileError);
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  test("a page built without a module fails with the integrity text and fetches nothing", async () => {
    const fetch = fakeFetch(module);
    await expect(coreLoader(null)()).rejects.toThrow(INTEGRITY_FAILED);
    expect(fetch).not.toHaveBeenCalled();
  });
});
