// The tone synthesiser in Chromium's own audio engine: "ping" rendered offline peaks at its two
// partials' frequencies, and the bell overtones stay below them.
import { afterAll, beforeAll, expect, test } from "vitest";
import type { TonesHarness } from "../harness/tones/main";
import { startHarness, type Harness } from "./harness-page";

const render = (tone: string, seconds: number) =>
  harness.page.evaluate(
    ([name, rate, length]) =>
      (window as unknown as { velmorHarness: TonesHarness }).velmorHarness.renderTone(name as "ping", rate, length),
    [tone, SAMPLE_RATE, seconds] as const,
  );

const SAMPLE_RATE = 48_000;
const FFT_SIZE = 65_536;

let harness: Harness;

beforeAll(async () => {
  harness = await startHarness("tones");
});

afterAll(() => harness?.close());

/** Magnitudes of the samples zero-padded to FFT_SIZE (iterative radix-2 FFT); the tone has faded before the end, so no window. */
function spectrum(samples: number[]): Float64Array {
  const re = new Float64Array(FFT_SIZE);
  const im = new Float64Array(FFT_SIZE);
  re.set(samples);
  for (let i = 1, j = 0; i < FFT_SIZE; i += 1) {
    let bit = FFT_SIZE >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j]!, re[i]!];
      [im[i], im[j]] = [im[j]!, im[i]!];
    }
  }
  for (let size = 2; size <= FFT_SIZE; size <<= 1) {
    const step = (-2 * Math.PI) / size;
    for (let start = 0; start < FFT_SIZE; start += size) {
      for (let k = 0; k < size / 2; k += 1) {
        const [wr, wi] = [Math.cos(step * k), Math.sin(step * k)];
        const [a, b] = [start + k, start + k + size / 2];
        const tr = re[b]! * wr - im[b]! * wi;
        const ti = re[b]! * wi + im[b]! * wr;
        [re[b], im[b]] = [re[a]! - tr, im[a]! - ti];
        [re[a], im[a]] = [re[a]! + tr, im[a]! + ti];
      }
    }
  }
  return Float64Array.from({ length: FFT_SIZE / 2 }, (_, bin) => Math.hypot(re[bin]!, im[bin]!));
}

/** The frequencies of the strongest local maxima at least 100 Hz apart (a peak's own ripples are not others), strongest first. */
function peaks(magnitudes: Float64Array, count: number): number[] {
  const maxima: Array<{ hz: number; level: number }> = [];
  for (let bin = 1; bin < magnitudes.length - 1; bin += 1) {
    const level = magnitudes[bin]!;
    if (level > magnitudes[bin - 1]! && level >= magnitudes[bin + 1]!) maxima.push({ hz: (bin * SAMPLE_RATE) / FFT_SIZE, level });
  }
  const chosen: number[] = [];
  for (const peak of maxima.sort((a, b) => b.level - a.level)) {
    if (chosen.every((hz) => Math.abs(hz - peak.hz) >= 100)) chosen.push(peak.hz);
    if (chosen.length === count) break;
  }
  return chosen;
}

test('"ping" peaks at 1318.5 and 1975.5 Hz', async () => {
  const samples = await render("ping", 1);
  expect(Math.max(...samples.map(Math.abs))).toBeGreaterThan(0.05);
  expect(Math.max(...samples.map(Math.abs))).toBeLessThanOrEqual(0.5);
  const [lower, higher] = peaks(spectrum(samples), 2).sort((a, b) => a - b);
  expect(Math.abs(lower! - 1318.5)).toBeLessThan(1.5);
  expect(Math.abs(higher! - 1975.5)).toBeLessThan(1.5);
});

test('"none" renders silence', async () => {
  const samples = await render("none", 0.2);
  expect(samples.every((sample) => sample === 0)).toBe(true);
});
