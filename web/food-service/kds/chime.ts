// The kitchen's new-order sound: a short two-tone WAV made on the spot, played through Web Audio
// (the bytes are decoded, not loaded from an address, so no media source needs allowing).

export type ChimeKind = 'beep' | 'chime' | 'bell';

export const SAMPLE_RATE = 22050;
const HEADER_BYTES = 44;
const RAMP_SAMPLES = 500;

const TONES: Record<ChimeKind, { first: number; second: number; seconds: number }> = {
  beep: { first: 880, second: 880, seconds: 0.3 },
  chime: { first: 660, second: 880, seconds: 0.5 },
  bell: { first: 523, second: 784, seconds: 0.6 },
};

/** Mono 16-bit PCM at 22050 samples a second, behind the standard 44-byte RIFF header. */
export function chimeWav(kind: ChimeKind): Uint8Array {
  const { first, second, seconds } = TONES[kind];
  const n = Math.floor(SAMPLE_RATE * seconds);
  const half = Math.floor(n / 2);
  const bytes = new Uint8Array(HEADER_BYTES + n * 2);
  const view = new DataView(bytes.buffer);
  const ascii = (at: number, text: string) => {
    for (let i = 0; i < text.length; i++) view.setUint8(at + i, text.charCodeAt(i));
  };
  ascii(0, 'RIFF');
  view.setUint32(4, 36 + n * 2, true);
  ascii(8, 'WAVE');
  ascii(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 1, true); // mono
  view.setUint32(24, SAMPLE_RATE, true);
  view.setUint32(28, SAMPLE_RATE * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  ascii(36, 'data');
  view.setUint32(40, n * 2, true);
  for (let k = 0; k < n; k++) {
    const freq = k < half ? first : second;
    const envelope = Math.min(1, k / RAMP_SAMPLES, (n - k) / RAMP_SAMPLES);
    const value = Math.sin((2 * Math.PI * freq * k) / SAMPLE_RATE) * envelope * 0.8;
    const sample = Math.max(-32768, Math.min(32767, Math.floor(value * 32767)));
    view.setInt16(HEADER_BYTES + k * 2, sample, true);
  }
  return bytes;
}

export interface SoundSettings {
  enabled: boolean;
  /** 0 to 100. */
  volume: number;
  kind: ChimeKind;
}

type AudioContextClass = typeof AudioContext;

let context: AudioContext | null = null;

function audioContext(): AudioContext | null {
  if (context) return context;
  const w = window as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  const Ctor = w.AudioContext ?? w.webkitAudioContext;
  if (!Ctor) return null;
  context = new Ctor();
  return context;
}

const RESUME_WAIT_MS = 200;

/** The web view lets audio run only after a click or key: the page calls this from one. */
export function unlockChimeAudio(): void {
  try {
    const ctx = audioContext();
    if (ctx && ctx.state === 'suspended') void ctx.resume().catch(() => undefined);
  } catch {
    // No audio here.
  }
}

/** Plays the sound once at the settings' volume; silent when off, at volume 0, before audio may
 *  run, or on any failure. */
export async function playChime(settings: SoundSettings): Promise<void> {
  if (!settings.enabled || settings.volume <= 0) return;
  try {
    const ctx = audioContext();
    if (!ctx) return;
    if (ctx.state !== 'running') {
      // Refused until a gesture: a chime held back would sound late, so none is queued.
      await Promise.race([ctx.resume(), new Promise((r) => setTimeout(r, RESUME_WAIT_MS))]);
      // The state may have changed while this waited.
      if ((ctx.state as AudioContextState) !== 'running') return;
    }
    const wav = chimeWav(settings.kind);
    const decoded = await ctx.decodeAudioData(wav.buffer as ArrayBuffer);
    const source = ctx.createBufferSource();
    source.buffer = decoded;
    const gain = ctx.createGain();
    gain.gain.value = Math.min(100, settings.volume) / 100;
    source.connect(gain);
    gain.connect(ctx.destination);
    source.start();
  } catch {
    // A web view without sound plays nothing; the kitchen still sees the order.
  }
}

/** For tests that install an audio stand-in. */
export function resetChimeAudio(): void {
  context = null;
}
