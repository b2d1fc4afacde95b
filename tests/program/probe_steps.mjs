// A probe's page telling the test where it is by requests the local service logs: `probeMarks` is the probe's
// side (`mark(name)` a step reached, `await shot(name)` a picture of the window to take), `followProbe` the
// test's: it photographs the window for every picture asked and waits for steps and reports.
import { screenshot, within } from "./harness.mjs";

const STEP = "/v1/probe-step/";
const SHOT = "/v1/probe-shot/";

/** Probe script lines (after `probeHelpers`) that define `mark` and `shot`. */
export const probeMarks = `
  const mark = (name) => control("GET", ${JSON.stringify(STEP)} + name).catch(() => undefined);
  const shot = async (name) => {
    await document.fonts.ready;
    await sleep(300);
    await control("GET", ${JSON.stringify(SHOT)} + name).catch(() => undefined);
    await sleep(2500);
  };
`;

// `reports` is the program's report list, filled as they come; `context()` is what a failed wait prints.
export function followProbe({ service, reports, context }) {
  let watching = true;
  const steps = new Set();
  const shots = new Map();
  const watchingRequests = (async () => {
    while (watching) {
      for (const { path } of await service.control("GET", "/test/requests").catch(() => [])) {
        if (path.startsWith(STEP)) steps.add(path.slice(STEP.length));
        const name = path.startsWith(SHOT) ? path.slice(SHOT.length) : "";
        if (name && !shots.has(name)) shots.set(name, screenshot(name));
      }
      await new Promise((resolve) => setTimeout(resolve, 150));
    }
  })();
  // Waits for the page to reach what `reached` tells; a failed probe ends the wait at once.
  async function reaching(what, reached) {
    const failed = () => reports.find((report) => report.error);
    const found = await within(150000, what, async () => failed() ?? reached()).catch(() => undefined);
    if (found && !found.error) return found;
    throw new Error(`no ${what} from the probe: ${found?.error ?? "timed out"}; reports ${JSON.stringify(reports)}\n${context()}`);
  }
  return {
    shots,
    step: (name) => reaching(`step "${name}"`, () => steps.has(name)),
    reported: async (want) => (await reaching(`"${want}"`, () => reports.find((report) => report.value?.stage === want))).value,
    stop: async () => {
      watching = false;
      await watchingRequests.catch(() => undefined);
    },
  };
}
