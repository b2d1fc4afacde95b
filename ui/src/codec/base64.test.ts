import { describe, expect, it } from "vitest";
import { base64, base64url } from "./base64";

const bytes = (...values: number[]) => new Uint8Array(values);
const ascii = (text: string) => Uint8Array.from(text, (char) => char.charCodeAt(0));
const same = (a: Uint8Array, b: Uint8Array) => Buffer.from(a).equals(Buffer.from(b));

describe("base64", () => {
  it.each([
    [bytes(), ""],
    [ascii("f"), "Zg=="],
    [ascii("fo"), "Zm8="],
    [ascii("foo"), "Zm9v"],
    [ascii("foobar"), "Zm9vYmFy"],
    [bytes(0xfb, 0xff, 0xfe), "+//+"],
    [bytes(0), "AA=="],
  ])("encodes %o as %s and back", (input, text) => {
    expect(base64.encode(input)).toBe(text);
    expect(base64.decode(text)).toEqual(input);
  });

  it.each(["Zm9v!", "Zg=a", "A", "Z===", "-_8"])("refuses %s", (text) => {
    expect(() => base64.decode(text)).toThrow();
  });
});

describe("base64url", () => {
  it.each([
    [bytes(0xfb, 0xff, 0xfe), "-__-"],
    [bytes(0), "AA"],
    [bytes(0, 0), "AAA"],
    [ascii("foobar"), "Zm9vYmFy"],
    [bytes(0xff, 0xef), "_-8"],
  ])("encodes %o as %s and back", (input, text) => {
    expect(base64url.encode(input)).toBe(text);
    expect(base64url.decode(text)).toEqual(input);
  });

  it.each([
    ["AA==", bytes(0)],
    ["AA=", bytes(0)],
    ["+/8", bytes(0xfb, 0xff)],
    ["-/8", bytes(0xfb, 0xff)],
  ])("reads %s, padded or in the standard alphabet, as %o", (text, output) => {
    expect(base64url.decode(text)).toEqual(output);
  });

  it.each(["A", "AAAAA", "Zm9v!", "a b", "AA\n"])("refuses %s", (text) => {
    expect(() => base64url.decode(text)).toThrow();
  });
});

describe("long inputs", () => {
  // Lengths around the 32,768-byte slice boundary and several slices long.
  it.each([32_767, 32_768, 32_769, 65_536 + 5, 200_001])("round-trips %i bytes", (length) => {
    const input = new Uint8Array(length);
    for (let at = 0; at < length; at += 1) input[at] = (at * 7 + (at >> 8)) & 0xff;
    const text = base64.encode(input);
    expect(text.length).toBe(Math.ceil(length / 3) * 4);
    expect(same(base64.decode(text), input)).toBe(true);
    expect(same(base64url.decode(base64url.encode(input)), input)).toBe(true);
    expect(same(Buffer.from(text, "base64"), input)).toBe(true);
  });
});
