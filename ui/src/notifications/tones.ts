// The notification tones: their ids and labels in display order, and each one's partials.
import { textTable } from "../i18n";

const TONE_IDS = ["ping", "chime", "glass", "note", "pop", "drop", "none"] as const;
export type ToneId = (typeof TONE_IDS)[number];

const TONE_LABELS = textTable({
  ping: "Ping",
  chime: "Chime",
  glass: "Glass",
  note: "Note",
  pop: "Pop",
  drop: "Drop",
  none: "None",
});

/** The tones in display order, each with its label (shown through `translate`). */
export const SOUND_TONES = TONE_IDS.map((id) => ({ id, label: TONE_LABELS[id] }));

export interface Partial {
  /** Start offset in seconds. */
  at: number;
  /** Length in seconds. */
  len: number;
  hz: number;
  /** Adds the bell overtones. */
  bell?: boolean;
  vol?: number;
  wave?: OscillatorType;
  /** The frequency the partial glides to by its end. */
  to?: number;
}

export const TONE_PARTIALS: Readonly<Record<ToneId, readonly Partial[]>> = {
  ping: [
    { at: 0, len: 0.42, hz: 1318.5, bell: true },
    { at: 0.085, len: 0.6, hz: 1975.5, bell: true, vol: 0.8 },
  ],
  chime: [
    { at: 0, len: 0.5, hz: 1046.5, wave: "triangle" },
    { at: 0.07, len: 0.5, hz: 1318.5, wave: "triangle" },
    { at: 0.14, len: 0.7, hz: 1568, wave: "triangle" },
  ],
  glass: [{ at: 0, len: 1.1, hz: 2093, bell: true, vol: 0.7 }],
  note: [{ at: 0, len: 0.45, hz: 987.8, wave: "triangle", vol: 0.9 }],
  pop: [{ at: 0, len: 0.09, hz: 620, to: 260, vol: 1 }],
  drop: [
    { at: 0, len: 0.16, hz: 1400, to: 520 },
    { at: 0.15, len: 0.12, hz: 1100, to: 480, vol: 0.35 },
  ],
  none: [],
};

export const isToneId = (value: unknown): value is ToneId => TONE_IDS.some((id) => id === value);
