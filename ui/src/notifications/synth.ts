// The tone synthesiser: each partial a gain envelope fed by one oscillator, or three for a bell.
import type { Partial } from "./tones";

const PEAK = 0.22;
const FLOOR = 0.0001;
const ATTACK_S = 0.006;
const STOP_AFTER_S = 0.02;
/** Frequency multiplier and level of each oscillator. */
const BELL: readonly (readonly [number, number])[] = [
  [1, 1],
  [2.76, 0.25],
  [5.4, 0.08],
];
const PLAIN: readonly (readonly [number, number])[] = [[1, 1]];

/** Schedules the partials on the context's output from `start` (context time, seconds). */
export function scheduleTone(context: BaseAudioContext, partials: readonly Partial[], start: number): void {
  for (const partial of partials) {
    const begin = start + partial.at;
    const end = begin + partial.len;
    const envelope = context.createGain();
    envelope.connect(context.destination);
    envelope.gain.setValueAtTime(FLOOR, begin);
    envelope.gain.exponentialRampToValueAtTime(PEAK * (partial.vol ?? 1), begin + ATTACK_S);
    envelope.gain.exponentialRampToValueAtTime(FLOOR, end);
    for (const [multiplier, level] of partial.bell ? BELL : PLAIN) {
      const oscillator = context.createOscillator();
      oscillator.type = partial.wave ?? "sine";
      oscillator.frequency.setValueAtTime(partial.hz * multiplier, begin);
      if (partial.to !== undefined) oscillator.frequency.exponentialRampToValueAtTime(partial.to * multiplier, end);
      const gain = context.createGain();
      gain.gain.value = level;
      oscillator.connect(gain);
      gain.connect(envelope);
      oscillator.start(begin);
      oscillator.stop(end + STOP_AFTER_S);
    }
  }
}
