// Steps of a benchmark page in the real program: each step is one launch whose probe runs its body once, on
// the first load, and answers with what the body returns.
import { runProgram } from "../tests/program/harness.mjs";

/** The build settings a benchmark page bundled for the program reads: the service at `apiBase` as API and web host, the built-in core. */
export function programPageDefines(apiBase: string): Record<string, string> {
  return {
    __VELMOR_API_BASE__: JSON.stringify(apiBase),
    __VELMOR_WEB_HOST__: JSON.stringify(new URL(apiBase).host),
    __VELMOR_CORE_WASM__: "null",
  };
}

/** Runs `body` in the program's page bundled as `page`, as the step `step`; `marker` names the page's record of it. */
export async function inProgram<T>(page: string, marker: string, step: string, body: string): Promise<T> {
  const probeScript = `${page}
  if (localStorage.getItem(${JSON.stringify(marker)}) === ${JSON.stringify(step)}) return { again: location.href };
  localStorage.setItem(${JSON.stringify(marker)}, ${JSON.stringify(step)});
  ${body}`;
  const run = () => runProgram({ probeScript, until: (report) => report.value?.again === undefined, timeoutMs: 600_000 });
  // A launch right after a stop may still meet the one before going away and hand itself over.
  const { report } = await run().catch(async (error: Error) => {
    if (!error.message.includes("ended")) throw error;
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return run();
  });
  if (report.error || report.value === undefined) throw new Error(`the page's run failed: ${JSON.stringify(report)}`);
  return report.value as T;
}
