// The real program saving a received file under the name a message gave it: names that climb out, hide behind
// bidirectional marks or run past 255 bytes land inside the download folder under safe names, a second file of
// the same name lands beside the first, every file holds the bytes it was given, and the page stays where it was.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { home, useDownloadFolder } from "./download_folder.mjs";
import { check, finish, probe, runProgram } from "./harness.mjs";

const downloads = useDownloadFolder();
const homeBefore = readdirSync(home).sort();

const PDF = readFileSync(new URL("../../ui/test/fixtures/files/document.pdf", import.meta.url));
const FACE = "\u{1F600}";
const NAMES = ["../../.bashrc", "\u202Egpj.exe", `${FACE.repeat(100)}.pdf`, "report.pdf", "report.pdf"];

const save = probe(`
  const bytes = Uint8Array.from(atob(${JSON.stringify(PDF.toString("base64"))}), (c) => c.charCodeAt(0));
  const before = location.href;
  for (const name of ${JSON.stringify(NAMES)}) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/pdf" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.click();
    await new Promise((resolve) => setTimeout(resolve, 1200));
    URL.revokeObjectURL(url);
  }
  return location.href === before ? location.href : "moved to " + location.href;
`);

const { report } = await runProgram({ probeScript: save, until: (shown) => shown.url.endsWith("/index.html"), timeoutMs: 60000 });
const deadline = Date.now() + 20000;
const saved = () => readdirSync(downloads).filter((name) => !name.startsWith(".")).sort();
while (saved().length < NAMES.length && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
await new Promise((resolve) => setTimeout(resolve, 500));

check(report.value === report.url, "the page stayed where it was", report);
// The web view may suggest a name of its own (an extension, "_" for a mark); the shell cleans whatever it gets.
check(saved().length === NAMES.length, "every file saved, none overwritten", saved());
check(saved().includes("report.pdf") && saved().includes("report (2).pdf"), "the second file of a name beside the first", saved());
check(saved().every((name) => !/[\p{Cc}\p{Cf}]/u.test(name) && !name.startsWith(".")), "no hidden characters or leading dots", saved());
check(saved().some((name) => name.startsWith(FACE.repeat(60)) && name.endsWith(".pdf")), "a long name cut with its extension kept", saved());
check(readdirSync(downloads).every((name) => !name.endsWith(".part")), "no temporary file left", readdirSync(downloads));
check(saved().every((name) => Buffer.byteLength(name) <= 255), "every name within 255 bytes");
check(saved().every((name) => readFileSync(join(downloads, name)).equals(PDF)), "every file holds the bytes it was given");
check(JSON.stringify(readdirSync(home).sort()) === JSON.stringify(homeBefore), "nothing new beside the download folder", readdirSync(home));
finish();
