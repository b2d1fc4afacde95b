// A test-only page with the tone synthesiser, for the browser test that renders the tones offline.
import { mountPage } from "../../src/layout/mountPage";
import { scheduleTone, TONE_PARTIALS, type ToneId } from "../../src/notifications";

/** The tone rendered offline from 0.01 s: its samples at the given rate, one channel. */
async function renderTone(tone: ToneId, sampleRate: number, seconds: number): Promise<number[]> {
  const context = new OfflineAudioContext(1, Math.round(sampleRate * seconds), sampleRate);
  scheduleTone(context, TONE_PARTIALS[tone], 0.01);
  return Array.from((await context.startRendering()).getChannelData(0));
}

export interface TonesHarness {
  renderTone: typeof renderTone;
}

(window as unknown as { velmorHarness: TonesHarness }).velmorHarness = { renderTone };

mountPage(<p>Tones harness</p>);
