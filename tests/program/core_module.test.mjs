// The embedded messaging core in the real program: a probe carrying the core's page binding
// fetches the module over the shell's asset scheme, checks its digest and makes, exports and
// restores a device in WebKitGTK.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { check, finish, probe, program, runProgram } from "./harness.mjs";

const source = process.env.VELMOR_SOURCE_DIR ?? join(import.meta.dirname, "..", "..");
const manifest = JSON.parse(
    readFileSync(process.env.VELMOR_CORE_WASM_MANIFEST ?? join(dirname(program), "core", "tw_core.json"), "utf8"),
);
const modulePath = `/wasm/${manifest.file.split("/").pop()}`;

// The binding as one script, bundled by the esbuild its own packages carry.
const esbuild = createRequire(join(source, "core", "js", "package.json"))("esbuild");
const binding = esbuild.buildSync({
    entryPoints: [join(source, "core", "js", "src", "index.ts")],
    bundle: true,
    format: "iife",
    globalName: "velmorCore",
    target: "es2022",
    write: false,
}).outputFiles[0].text;

const probeScript = probe(`
  ${binding}
  const response = await fetch(${JSON.stringify(modulePath)}, { credentials: "omit", cache: "force-cache" });
  const bytes = new Uint8Array(await response.arrayBuffer());
  const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)), (b) => b.toString(16).padStart(2, "0")).join("");
  await velmorCore.initCore(bytes);
  const made = velmorCore.Device.create(new TextEncoder().encode("probe"));
  made.createGroup(new Uint8Array(16).fill(5));
  const state = made.exportState();
  made.free();
  const restored = velmorCore.Device.restore(state);
  const again = restored.exportState();
  const epoch = restored.epoch(new Uint8Array(16).fill(5));
  restored.free();
  return {
    status: response.status,
    digest,
    epoch,
    sameState: again.length === state.length && again.every((byte, i) => byte === state[i]),
  };
`);

const { report } = await runProgram({ probeScript, until: (report) => report.url.endsWith("/index.html") || "error" in report });
check(!("error" in report), "the probe ran", report.error);
check(report.value?.status === 200, "the module is served over the asset scheme", report.value?.status);
check(report.value?.digest === manifest.sha256, "its digest is the built module's", report.value?.digest);
check(report.value?.epoch === 0 && report.value?.sameState === true, "a device made, exported and restored", report.value);
finish();
