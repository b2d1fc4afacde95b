// Playing the notification tones on the page's one audio context, at most one per 700 ms unless
// previewed, and unlocking audio on the page's first press.
import { scheduleTone } from "./synth";
import { TONE_PARTIALS, type ToneId } from "./tones";

export const SOUND_MIN_GAP_MS = 700;
const START_DELAY_S = 0.01;

export interface TonePlayerDependencies {
  /** A new audio context; throws when the page has no audio support. */
  makeContext(): AudioContext;
  now(): number;
}

const pageAudio: TonePlayerDependencies = {
  makeContext: () => new AudioContext(),
  now: () => Date.now(),
};

export class TonePlayer {
  /** Undefined until first needed; null when the page cannot make one. */
  private context: AudioContext | null | undefined;
  private lastPlay = Number.NEGATIVE_INFINITY;

  constructor(private readonly dependencies: TonePlayerDependencies = pageAudio) {}

  async play(tone: ToneId, { preview = false }: { preview?: boolean } = {}): Promise<void> {
    if (tone === "none") return;
    const now = this.dependencies.now();
    if (!preview && now - this.lastPlay < SOUND_MIN_GAP_MS) return;
    this.lastPlay = now;
    const context = this.audioContext();
    if (!context) return;
    if (context.state === "suspended") {
      try {
        await context.resume();
      } catch {
        return;
      }
    }
    scheduleTone(context, TONE_PARTIALS[tone], context.currentTime + START_DELAY_S);
  }

  /** Makes the context if there is none yet and resumes it; a failure is ignored. */
  unlock(): void {
    this.audioContext()
      ?.resume()
      .catch(() => undefined);
  }

  private audioContext(): AudioContext | null {
    if (this.context === undefined) {
      try {
        this.context = this.dependencies.makeContext();
      } catch {
        this.context = null;
      }
    }
    return this.context;
  }
}

const pagePlayer = new TonePlayer();

export const playTone = (tone: ToneId, options?: { preview?: boolean }): Promise<void> => pagePlayer.play(tone, options);

const UNLOCK_EVENTS = ["pointerdown", "keydown"] as const;

/** On the page's first pointer or key press, makes audio ready so later tones can play (the app shell's start). */
export function unlockAudioOnFirstPress(target: EventTarget = window, player: TonePlayer = pagePlayer): void {
  const unlock = () => {
    for (const event of UNLOCK_EVENTS) target.removeEventListener(event, unlock, true);
    player.unlock();
  };
  for (const event of UNLOCK_EVENTS) target.addEventListener(event, unlock, true);
}
