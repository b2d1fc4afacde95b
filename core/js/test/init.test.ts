import { describe, expect, it } from "vitest";

import { Device, initCore, NOT_LOADED } from "../src/index";
import { moduleBytes } from "./module";

describe("initCore", () => {
  it("is needed before any Device, and binds the module with the page environment", async () => {
    expect(() => Device.create(new Uint8Array([0x61]))).toThrow(new Error(NOT_LOADED));
    await initCore(moduleBytes());
    const device = Device.create(new Uint8Array([0x61]));
    try {
      expect(device.keyPackages(1)).toHaveLength(1);
    } finally {
      device.free();
    }
  });

  it("accepts a compiled module", async () => {
    await initCore(await WebAssembly.compile(moduleBytes()));
    const device = Device.create(new Uint8Array([0x62]));
    try {
      expect(device.credential()).toEqual(new Uint8Array([0x00, 0x01, 0x01, 0x62]));
    } finally {
      device.free();
    }
  });
});
