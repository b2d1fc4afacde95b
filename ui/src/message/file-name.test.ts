import { expect, test } from "vitest";
import { cleanFileName } from "./file-name";

test.each<[string, Parameters<typeof cleanFileName>[1], string]>([
  ["photo.jpg", "image/png", "photo.png"],
  ["C:\\Users\\a\\report.final.docx", "application/pdf", "report.final.pdf"],
  ["/tmp/x/../notes", "application/pdf", "notes.pdf"],
  ["...hidden", "application/zip", "hidden.zip"],
  ["\u202e\u200b\u0007\ufeff", "image/jpeg", "file.jpg"],
  ["  spaced name  .webp", "image/webp", "spaced name  .webp"],
  ["in\u202evisible\u2066.png", "image/png", "invisible.png"],
  [`${"a".repeat(150)}.pdf`, "application/pdf", `${"a".repeat(100)}.pdf`],
  [`${"a".repeat(99)}\u{1F600}.zip`, "application/zip", `${"a".repeat(99)}.zip`],
  ["dir/", "image/png", "file.png"],
])("cleanFileName(%j, %s) is %j", (name, kind, expected) => {
  expect(cleanFileName(name, kind)).toBe(expected);
});
