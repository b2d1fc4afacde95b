// Runs in Node through vite-node (see bench/device-ops): drives the core harness page in Chromium
// and prints one JSON line of medians in milliseconds.
import { startHarness } from "../ui/browser/harness-page";

const RUNS = Number.parseInt(process.env.VELMOR_BENCH_RUNS ?? "40", 10);

const harness = await startHarness("core");
try {
  const medians = await harness.page.evaluate(async (runs) => {
    const { core, vault } = window.velmorHarness!;
    const groups = 50;
    await core.loadCore();
    await vault.vault.create("bench-user", crypto.getRandomValues(new Uint8Array(32)));
    const made = core.CoreDevice.create(new TextEncoder().encode("bench-user"));
    const groupIds = Array.from({ length: groups }, (_, n) => new Uint8Array(16).fill(n + 1));
    for (const groupId of groupIds) made.createGroup(groupId);
    const state = made.exportState();
    made.free();
    await vault.vault.update((contents) => ({ contents: { ...contents, deviceState: state }, result: undefined }));
    const plaintext = crypto.getRandomValues(new Uint8Array(1024));
    const first = groupIds[0]!;

    const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1]!;
    async function time(task: () => unknown): Promise<number> {
      const samples: number[] = [];
      await task(); // warm-up
      for (let run = 0; run < runs; run += 1) {
        const start = performance.now();
        await task();
        samples.push(performance.now() - start);
      }
      return median(samples);
    }
    const bare = (use: (device: InstanceType<typeof core.CoreDevice>) => void) => () => {
      const device = core.CoreDevice.restore(state);
      use(device);
      device.exportState();
      device.free();
    };
    const storage = vault.vault.storage;
    return {
      withDeviceEmpty: await time(() => core.withDevice(() => ({ result: null }))),
      withDeviceEncrypt: await time(() => core.withDevice((device) => ({ result: device.encrypt(first, plaintext) }))),
      restoreExport: await time(bare(() => {})),
      restoreEncryptExport: await time(bare((device) => device.encrypt(first, plaintext))),
      storageGetPut: await time(async () => storage.put("data", await storage.get("data"))),
      stateBytes: state.length,
    };
  }, RUNS);
  console.log(JSON.stringify(medians));
} finally {
  await harness.close();
}
