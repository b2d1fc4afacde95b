// The real program saving a file the page made ("Save as file" of the recovery key): a click on a
// "blob:" link of the page's own origin lands in the download folder under its name, a second save
// beside it as "name (2)", with no temporary file left, and a name that climbs out stays inside.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { home, useDownloadFolder } from "./download_folder.mjs";
import { check, finish, probe, runProgram } from "./harness.mjs";

const downloads = useDownloadFolder();

const NAME = "Velmor-recovery-key.txt";
const TEXT = "Velmor recovery key\n\nABCD-EFGH-JKMN-PQRS-TVWX-YZ01-2345-6789\n";

const listed = () => readdirSync(downloads).sort();
async function waitForFiles(count) {
  const deadline = Date.now() + 20000;
  while (listed().filter((name) => !name.startsWith(".")).length < count && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  // A moment more, for a stray save or a temporary file to show.
  await new Promise((resolve) => setTimeout(resolve, 500));
  return listed();
}

const save = probe(`
  const save = (text, name) => {
    const url = URL.createObjectURL(new Blob([text], { type: "text/plain;charset=utf-8" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  };
  save(${JSON.stringify(TEXT)}, ${JSON.stringify(NAME)});
  await new Promise((resolve) => setTimeout(resolve, 1500));
  save(${JSON.stringify(TEXT)}, ${JSON.stringify(NAME)});
  await new Promise((resolve) => setTimeout(resolve, 1500));
  // A page file whose suggested name climbs out of the folder stays inside it.
  save("x", "../../escaped.txt");
  await new Promise((resolve) => setTimeout(resolve, 1500));
  return location.href;
`);

await runProgram({ probeScript: save, until: (report) => report.url.endsWith("/index.html"), timeoutMs: 60000 });
const files = await waitForFiles(3);
check(JSON.stringify(files) === JSON.stringify(["Velmor-recovery-key (2).txt", NAME, "escaped.txt"]), `the saved files: ${JSON.stringify(files)}`);
check(existsSync(join(downloads, NAME)) && readFileSync(join(downloads, NAME), "utf8") === TEXT, "the file holds the text");
check(readFileSync(join(downloads, "Velmor-recovery-key (2).txt"), "utf8") === TEXT, "the second save holds the text");
check(!existsSync(join(home, "escaped.txt")) && !existsSync(join(home, "..", "escaped.txt")), "nothing outside the folder");
finish();
