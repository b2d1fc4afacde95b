// The page vault's reads answered by the test: before each test its contents are empty but for the
// history key, and a test may put other contents in their place.
import { beforeEach, vi } from "vitest";
import { emptyContents, vault, type VaultContents } from "../src/vault";

export function useVaultContents(historyKey: Uint8Array): { contents: VaultContents } {
  const held = { contents: emptyContents() };
  beforeEach(() => {
    held.contents = { ...emptyContents(), historyKey };
    vi.spyOn(vault, "read").mockImplementation(async () => held.contents);
  });
  return held;
}
