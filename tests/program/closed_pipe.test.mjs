// A write to a closed pipe does not end the program: its standard output is a pipe whose reader
// has gone when the probe's report is written.
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { check, finish, program, runProgram } from "./harness.mjs";

const dir = mkdtempSync(join(tmpdir(), "velmor-pipe-"));
const marker = join(dir, "probe.js");
// Records that it ran, then returns: the shell then writes its report into the closed pipe.
writeFileSync(marker, `localStorage.setItem("velmor-pipe-test", String(Date.now())); await new Promise((r) => setTimeout(r, 1500)); return 1;`);

const child = spawn(program, [], {
    env: { ...process.env, VELMOR_TEST_SCRIPT: marker },
    stdio: ["ignore", "pipe", "ignore"],
});
child.stdout.destroy(); // the reader goes away at once
let ended = null;
child.on("exit", (code, signal) => (ended = signal ?? code));

await new Promise((r) => setTimeout(r, 8000));
check(ended === null, "the program still runs after writing to the closed pipe", ended);
child.kill("SIGTERM");
await new Promise((r) => (ended === null ? child.once("exit", r) : r()));

const later = await runProgram({
    probeScript: `return localStorage.getItem("velmor-pipe-test");`,
    until: () => true,
});
check(typeof later.report.value === "string", "the first run's probe ran (and so wrote its report)", later.report);
finish();
