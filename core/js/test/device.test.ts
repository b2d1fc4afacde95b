import { execFileSync } from "node:child_process";

import { beforeAll, describe, expect, it } from "vitest";

import { bindCore, CORE_IMPORTS, Device, FREED_OBJECT, STILL_IN_USE } from "../src/index";
import { instantiateModule, moduleBytes, moduleFile, reentry } from "./module";
import { savedEntries } from "./saved-state";

const DAMAGED = "saved state is damaged or from an unknown version";

let releases = 0;
let compiled: WebAssembly.Module;

beforeAll(async () => {
  compiled = await WebAssembly.compile(moduleBytes());
  const exports = await instantiateModule(compiled);
  // Counts releases, so that finalisation can be observed.
  bindCore({
    ...exports,
    device_free(handle: number) {
      releases++;
      return exports.device_free(handle);
    },
  });
});

const text = (s: string) => new TextEncoder().encode(s);
const hex = (bytes: Uint8Array) => Buffer.from(bytes).toString("hex");
const u32 = (n: number) => [(n >>> 24) & 0xff, (n >>> 16) & 0xff, (n >>> 8) & 0xff, n & 0xff];

function stateOf(identity: Uint8Array, publicKey: Uint8Array, entries: [Uint8Array, Uint8Array][]): Uint8Array {
  const out: number[] = [1, ...u32(identity.length), ...identity, ...u32(publicKey.length), ...publicKey];
  out.push(...u32(entries.length));
  for (const [key, value] of entries) out.push(...u32(key.length), ...key, ...u32(value.length), ...value);
  return Uint8Array.from(out);
}

function using<T>(device: Device, body: (device: Device) => T): T {
  try {
    return body(device);
  } finally {
    device.free();
  }
}

describe("the module", () => {
  it("imports only the declared functions", () => {
    const imports = WebAssembly.Module.imports(compiled).map((i) => `${i.module}.${i.name}`);
    expect(imports.sort()).toEqual([...CORE_IMPORTS].sort());
  });

  it("runs where JavaScript code generation from strings is disallowed", () => {
    // A fresh Node with eval and new Function off instantiates the module and makes a device.
    const script = `
      import { readFileSync } from "node:fs";
      let memory;
      const env = {
        random_bytes: (at, length) => crypto.getRandomValues(new Uint8Array(memory.buffer, at, length)),
        now_ms: () => Date.now(),
      };
      const { instance } = await WebAssembly.instantiate(readFileSync(process.argv[1]), { env });
      memory = instance.exports.memory;
      instance.exports._initialize();
      const at = instance.exports.tw_alloc(1);
      new Uint8Array(memory.buffer, at, 1)[0] = 0x61;
      const result = instance.exports.device_create(at, 1);
      const status = new DataView(memory.buffer).getUint32(result, true);
      let evalRefused = false;
      try { eval("1"); } catch { evalRefused = true; }
      process.stdout.write(JSON.stringify({ status, evalRefused }));
    `;
    const output = execFileSync(
      process.execPath,
      ["--disallow-code-generation-from-strings", "--input-type=module", "-e", script, moduleFile()],
      { encoding: "utf8" },
    );
    expect(JSON.parse(output)).toEqual({ status: 0, evalRefused: true });
  });
});

describe("Device.create", () => {
  it.each([
    [1, "000101"],
    [36, "000124"],
    [63, "00013f"],
    [64, "00014040"],
  ])("takes a %i-byte identity into its credential", (length, prefix) => {
    const identity = new Uint8Array(length).fill(0x61);
    using(Device.create(identity), (device) => {
      expect(hex(device.credential())).toBe(prefix + hex(identity));
    });
  });

  it.each([0, 65])("refuses a %i-byte identity", (length) => {
    expect(() => Device.create(new Uint8Array(length))).toThrow(new Error("identity must be 1-64 bytes"));
  });

  it("copies bytes in and out", () => {
    const identity = text("bob");
    using(Device.create(identity), (device) => {
      identity[0] = 0x78;
      const key = device.signatureKey();
      key.fill(0);
      expect(hex(device.credential())).toBe("000103" + hex(text("bob")));
      expect(device.signatureKey()).not.toEqual(key);
    });
  });
});

describe("saved state", () => {
  it("round-trips to the same bytes", () => {
    const state = using(Device.create(text("carol")), (device) => {
      device.keyPackages(2);
      const first = device.exportState();
      expect(device.exportState()).toEqual(first);
      return first;
    });
    using(Device.restore(state), (device) => expect(device.exportState()).toEqual(state));
  });

  it("starts with the version, identity and public key, then sorted entries", () => {
    using(Device.create(text("dave")), (device) => {
      const state = device.exportState();
      const key = device.signatureKey();
      const head = Uint8Array.from([1, ...u32(4), ...text("dave"), 0, 0, 0, 32, ...key]);
      expect(hex(state.slice(0, head.length))).toBe(hex(head));
      const keys = savedEntries(state).map(([k]) => Buffer.from(k));
      expect(keys.length).toBeGreaterThanOrEqual(1);
      expect([...keys].sort(Buffer.compare)).toEqual(keys);
    });
  });

  it("refuses every damaged state", () => {
    const { state, key, entries } = using(Device.create(text("erin")), (device) => ({
      state: device.exportState(),
      key: device.signatureKey(),
      entries: savedEntries(device.exportState()),
    }));
    const countOneMore = stateOf(text("erin"), key, entries);
    countOneMore[1 + 4 + 4 + 4 + 32 + 3]! += 1;
    const cases: [string, Uint8Array][] = [
      ["empty", new Uint8Array()],
      ["version 2", Uint8Array.from([2, ...state.slice(1)])],
      ["one byte appended", Uint8Array.from([...state, 0])],
      ["count one more than present", countOneMore],
      ["public key not filed", stateOf(text("erin"), new Uint8Array(32).fill(9), entries)],
      ["truncated", state.slice(0, state.length - 1)],
    ];
    for (const [name, damaged] of cases) {
      expect(() => Device.restore(damaged), name).toThrow(new Error(DAMAGED));
    }
  });

  it("keeps the later of two values for one key and exports it once", () => {
    const { key, entries } = using(Device.create(text("frank")), (device) => ({
      key: device.signatureKey(),
      entries: savedEntries(device.exportState()),
    }));
    const z = text("z");
    const state = stateOf(text("frank"), key, [[z, text("1")], ...entries, [z, text("2")]]);
    using(Device.restore(state), (device) => {
      expect(device.exportState()).toEqual(stateOf(text("frank"), key, [...entries, [z, text("2")]]));
    });
  });
});

describe("key packages", () => {
  // KeyPackage: version 00 01, cipher suite 00 01, ..., extensions, signature (opaque<V> of 64 bytes).
  const extensionsBeforeSignature = (pkg: Uint8Array, length: number) => hex(pkg.slice(-66 - length, -66));

  it.each([
    [0, 0],
    [150, 100],
    [-1, 100],
  ])("keyPackages(%i) makes %i distinct packages", (count, made) => {
    using(Device.create(text("gina")), (device) => {
      const packages = device.keyPackages(count);
      expect(packages).toHaveLength(made);
      expect(new Set(packages.map(hex)).size).toBe(made);
      for (const pkg of packages) {
        expect(hex(pkg.slice(0, 4))).toBe("00010001");
        expect(extensionsBeforeSignature(pkg, 1)).toBe("00");
      }
    });
  });

  it("marks the last-resort package", () => {
    using(Device.create(text("hank")), (device) => {
      const pkg = device.lastResortKeyPackage();
      expect(hex(pkg.slice(0, 4))).toBe("00010001");
      expect(extensionsBeforeSignature(pkg, 4)).toBe("03000a00");
      expect(device.lastResortKeyPackage()).not.toEqual(pkg);
    });
  });
});

describe("object lifetime and borrows", () => {
  it("refuses every call after free, and a second free", () => {
    const device = Device.create(text("ivan"));
    device.free();
    const calls: [string, () => unknown][] = [
      ["exportState", () => device.exportState()],
      ["signatureKey", () => device.signatureKey()],
      ["credential", () => device.credential()],
      ["keyPackages", () => device.keyPackages(1)],
      ["lastResortKeyPackage", () => device.lastResortKeyPackage()],
      ["free", () => device.free()],
    ];
    for (const [name, call] of calls) expect(call, name).toThrow(new Error(FREED_OBJECT));
  });

  it("refuses a free while a call runs and lets shared calls overlap", () => {
    using(Device.create(text("jane")), (device) => {
      let freeError: unknown = null;
      let overlappingKey: Uint8Array | null = null;
      reentry.duringRandom = () => {
        try {
          device.free();
        } catch (error) {
          freeError = error;
        }
        overlappingKey = device.signatureKey();
      };
      expect(device.keyPackages(1)).toHaveLength(1);
      expect(freeError).toEqual(new Error(STILL_IN_USE));
      expect(overlappingKey).toEqual(device.signatureKey());
    });
  });

  it("releases a collected device", async () => {
    const before = releases;
    (() => {
      Device.create(text("kate"));
    })();
    for (let attempt = 0; attempt < 50 && releases === before; attempt++) {
      (globalThis as { gc?: () => void }).gc?.();
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    expect(releases).toBe(before + 1);
  });
});
