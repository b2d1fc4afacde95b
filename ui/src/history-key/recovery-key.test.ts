import { describe, expect, it } from "vitest";
import { makeRecoveryKey, parseRecoveryKey, RECOVERY_KEY_ALPHABET, recoveryKeyText } from "./recovery-key";

const bytes = Uint8Array.from({ length: 20 }, (_, i) => (i * 37 + 11) & 0xff);
const text = recoveryKeyText(bytes);
const symbols = text.replace(/-/g, "");

describe("makeRecoveryKey", () => {
  it("always gives 8 groups of 4 symbols of the alphabet", () => {
    for (let i = 0; i < 50; i += 1) {
      const key = makeRecoveryKey();
      expect(key).toHaveLength(39);
      expect(key).toMatch(new RegExp(`^([${RECOVERY_KEY_ALPHABET}]{4}-){7}[${RECOVERY_KEY_ALPHABET}]{4}$`));
      expect(parseRecoveryKey(key)).toHaveLength(20);
    }
  });

  it("writes the bits most significant first", () => {
    expect(recoveryKeyText(new Uint8Array(20))).toBe("0000-0000-0000-0000-0000-0000-0000-0000");
    expect(recoveryKeyText(Uint8Array.of(0xf8, ...new Uint8Array(19)))).toBe("Z000-0000-0000-0000-0000-0000-0000-0000");
    expect(recoveryKeyText(new Uint8Array(20).fill(0xff))).toBe("ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ");
  });
});

describe("parseRecoveryKey", () => {
  const withLookAlikes = (s: string) => s.replace(/0/g, "O").replace(/1/g, "l");
  it.each([
    ["as shown", text],
    ["lower case", text.toLowerCase()],
    ["spaces instead of -", text.replace(/-/g, " ")],
    ["no separators, blanks around", `  ${symbols}\t`],
    ["O, I and L for 0, 1 and 1", withLookAlikes(text)],
  ])("reads the key %s", (_, typed) => {
    expect(parseRecoveryKey(typed)).toEqual(bytes);
  });

  it.each([
    ["31 symbols", symbols.slice(1)],
    ["33 symbols", `${symbols}0`],
    ["a U", `U${symbols.slice(1)}`],
    ["a foreign sign", `${symbols.slice(1)}!`],
    ["nothing", ""],
  ])("gives none for %s", (_, typed) => {
    expect(parseRecoveryKey(typed)).toBeNull();
  });
});
