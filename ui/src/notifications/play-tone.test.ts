import { expect, test, vi } from "vitest";
import { SOUND_MIN_GAP_MS, TonePlayer, unlockAudioOnFirstPress } from "./play-tone";

/** Just enough of an AudioContext to count what a tone schedules. */
function fakeContext(state: AudioContextState = "running", resume: () => Promise<void> = async () => undefined) {
  const param = () => ({ value: 0, setValueAtTime: vi.fn(), exponentialRampToValueAtTime: vi.fn() });
  const context = {
    state,
    currentTime: 5,
    destination: {},
    resume: vi.fn(async () => {
      await resume();
      context.state = "running";
    }),
    oscillators: [] as { type: string; start: ReturnType<typeof vi.fn>; stop: ReturnType<typeof vi.fn>; frequency: ReturnType<typeof param> }[],
    createGain: () => ({ gain: param(), connect: vi.fn() }),
    createOscillator() {
      const oscillator = { type: "", frequency: param(), connect: vi.fn(), start: vi.fn(), stop: vi.fn() };
      context.oscillators.push(oscillator);
      return oscillator;
    },
  };
  return context;
}

function player(context: ReturnType<typeof fakeContext> | null) {
  const clock = { now: 10_000 };
  const made = vi.fn(() => {
    if (!context) throw new Error("no audio");
    return context as unknown as AudioContext;
  });
  return { clock, made, player: new TonePlayer({ makeContext: made, now: () => clock.now }) };
}

test("a tone within 700 ms of the previous play is silent unless previewed; a preview counts as a play", async () => {
  const context = fakeContext();
  const { clock, player: tones } = player(context);
  const plays = () => context.oscillators.filter((oscillator) => oscillator.frequency.setValueAtTime.mock.calls[0]?.[0] === 1318.5).length;
  await tones.play("ping");
  expect(plays()).toBe(1);
  clock.now += SOUND_MIN_GAP_MS - 1;
  await tones.play("ping");
  expect(plays()).toBe(1);
  await tones.play("ping", { preview: true });
  expect(plays()).toBe(2);
  clock.now += SOUND_MIN_GAP_MS - 1;
  await tones.play("ping");
  expect(plays()).toBe(2);
  clock.now += 1;
  await tones.play("ping");
  expect(plays()).toBe(3);
});

test("ping: two bell partials of three oscillators each, from 0.01 s after the context's time", async () => {
  const context = fakeContext();
  await player(context).player.play("ping");
  expect(context.oscillators.map((oscillator) => oscillator.frequency.setValueAtTime.mock.calls[0])).toEqual([
    [1318.5, 5.01],
    [1318.5 * 2.76, 5.01],
    [1318.5 * 5.4, 5.01],
    [1975.5, 5.095],
    [1975.5 * 2.76, 5.095],
    [1975.5 * 5.4, 5.095],
  ]);
  expect(context.oscillators[0]!.stop).toHaveBeenCalledWith(expect.closeTo(5.01 + 0.42 + 0.02, 9));
});

test("pop glides to its end frequency; none plays nothing", async () => {
  const context = fakeContext();
  const { player: tones, clock } = player(context);
  await tones.play("none");
  expect(context.oscillators).toHaveLength(0);
  await tones.play("pop");
  expect(context.oscillators).toHaveLength(1);
  expect(context.oscillators[0]!.frequency.exponentialRampToValueAtTime).toHaveBeenCalledWith(260, expect.closeTo(5.1, 9));
  clock.now += 1000;
  await tones.play("chime");
  expect(context.oscillators.slice(1).map((oscillator) => oscillator.type)).toEqual(["triangle", "triangle", "triangle"]);
});

test("a suspended context is resumed first; a failed resume plays nothing; no audio support plays nothing", async () => {
  const suspended = fakeContext("suspended");
  await player(suspended).player.play("glass");
  expect(suspended.resume).toHaveBeenCalled();
  expect(suspended.oscillators).toHaveLength(3);

  const refusing = fakeContext("suspended", async () => {
    throw new Error("not allowed");
  });
  await player(refusing).player.play("glass");
  expect(refusing.oscillators).toHaveLength(0);

  const none = player(null);
  await expect(none.player.play("glass")).resolves.toBeUndefined();
  await none.player.play("glass", { preview: true });
  expect(none.made).toHaveBeenCalledTimes(1);
});

test("the first press makes and resumes the context, once", () => {
  const context = fakeContext("suspended");
  const { player: tones, made } = player(context);
  const target = new EventTarget();
  unlockAudioOnFirstPress(target, tones);
  expect(made).not.toHaveBeenCalled();
  target.dispatchEvent(new Event("keydown"));
  target.dispatchEvent(new Event("pointerdown"));
  expect(made).toHaveBeenCalledTimes(1);
  expect(context.resume).toHaveBeenCalledTimes(1);
});
