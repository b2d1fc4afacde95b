import { expect, test } from "vitest";
import { formatBytes } from "./format-bytes";

test.each([
  [0, "0 B"],
  [1023, "1023 B"],
  [1024, "1 KB"],
  [1536, "2 KB"],
  [1_048_575, "1024 KB"],
  [1_048_576, "1.0 MB"],
  [268_435_456, "256.0 MB"],
  [2 ** 30 - 1, "1024.0 MB"],
  [2 ** 30, "1.0 GB"],
  [2 ** 32, "4.0 GB"],
])("formatBytes(%i) is %j", (bytes, text) => {
  expect(formatBytes(bytes)).toBe(text);
});
