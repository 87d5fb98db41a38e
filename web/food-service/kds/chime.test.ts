import { afterEach, describe, expect, it } from 'vitest';
import { chimeWav, type ChimeKind, playChime, resetChimeAudio, unlockChimeAudio } from './chime';

const hex = (bytes: Uint8Array) => [...bytes].map((b) => b.toString(16).padStart(2, '0')).join(' ');
const samples = (wav: Uint8Array) => {
  const view = new DataView(wav.buffer, wav.byteOffset + 44, wav.length - 44);
  return Array.from({ length: view.byteLength / 2 }, (_, i) => view.getInt16(i * 2, true));
};
/** Sign changes in a stretch of samples: two per period of a clean tone. */
const crossings = (s: number[]) => s.slice(1).filter((v, i) => v >= 0 !== s[i] >= 0).length;

describe('the chime WAV', () => {
  it.each<[ChimeKind, number, number, number]>([
    ['beep', 6615, 880, 880],
    ['chime', 11025, 660, 880],
    ['bell', 13230, 523, 784],
  ])('%s: %i samples, %i Hz then %i Hz', (kind, n, first, second) => {
    const wav = chimeWav(kind);
    expect(wav.length).toBe(44 + 2 * n);
    const le32 = (v: number) => hex(new Uint8Array(new Uint32Array([v]).buffer));
    // RIFF, size, WAVE, "fmt " of 16 bytes, PCM, mono, 22050 Hz, 44100 bytes/s, 2-byte blocks,
    // 16 bits, then "data" and its size.
    expect(hex(wav.subarray(0, 44))).toBe(
      [
        '52 49 46 46',
        le32(36 + 2 * n),
        '57 41 56 45 66 6d 74 20 10 00 00 00 01 00 01 00 22 56 00 00 44 ac 00 00 02 00 10 00',
        '64 61 74 61',
        le32(2 * n),
      ].join(' '),
    );

    const s = samples(wav);
    const half = Math.floor(n / 2);
    // Away from the ramps, each half crosses zero twice per period of its own tone.
    const seconds = (count: number) => count / 22050;
    expect(crossings(s.slice(500, half)) / seconds(half - 500) / 2).toBeCloseTo(first, -1);
    expect(crossings(s.slice(half, n - 500)) / seconds(n - 500 - half) / 2).toBeCloseTo(second, -1);

    // The first sample is silent, the ramp reaches full height at 500, the last one is quiet.
    expect(s[0]).toBe(0);
    const peak = Math.max(...s.map(Math.abs));
    expect(peak).toBeLessThanOrEqual(Math.ceil(0.8 * 32767));
    expect(peak).toBeGreaterThan(0.79 * 32767);
    expect(Math.max(...s.slice(0, 50).map(Math.abs))).toBeLessThan(0.1 * 0.8 * 32767 + 1);
    expect(Math.abs(s[n - 1])).toBeLessThan((1 / 500) * 0.8 * 32767 + 1);
  });

  it('writes each sample as the floor of its value, so negative ones round away from zero', () => {
    const s = samples(chimeWav('beep'));
    const value = (k: number, envelope: number) => Math.sin((2 * Math.PI * 880 * k) / 22050) * envelope * 0.8 * 32767;
    const negative = [...Array(40).keys()].map((i) => 1000 + i).find((k) => value(k, 1) < -1)!;
    expect(s[negative]).toBe(Math.trunc(value(negative, 1)) - 1);
    // On the ramp: sample 3 is at 3/500 of the height.
    expect(s[3]).toBe(Math.floor(value(3, 3 / 500)));
  });
});

describe('playing the chime', () => {
  const played: { bytes: number; gain: number }[] = [];
  class FakeAudioContext {
    state = 'running';
    destination = {};
    async resume() {}
    async decodeAudioData(buffer: ArrayBuffer) {
      played.push({ bytes: buffer.byteLength, gain: -1 });
      return { duration: 0 };
    }
    createGain() {
      return {
        gain: {
          set value(v: number) {
            played[played.length - 1].gain = v;
          },
        },
        connect() {},
      };
    }
    createBufferSource() {
      return { buffer: null, connect() {}, start() {} };
    }
  }

  afterEach(() => {
    played.length = 0;
    resetChimeAudio();
    delete (window as { AudioContext?: unknown }).AudioContext;
  });

  it('decodes the WAV of the chosen kind at the volume, and stays silent when off or at 0', async () => {
    (window as { AudioContext?: unknown }).AudioContext = FakeAudioContext;
    await playChime({ enabled: true, volume: 80, kind: 'chime' });
    await playChime({ enabled: true, volume: 30, kind: 'bell' });
    await playChime({ enabled: false, volume: 80, kind: 'chime' });
    await playChime({ enabled: true, volume: 0, kind: 'chime' });
    expect(played).toEqual([
      { bytes: 44 + 2 * 11025, gain: 0.8 },
      { bytes: 44 + 2 * 13230, gain: 0.3 },
    ]);
  });

  it('fails silently without Web Audio', async () => {
    await expect(playChime({ enabled: true, volume: 80, kind: 'beep' })).resolves.toBeUndefined();
  });
});

describe('before the web view lets audio run', () => {
  afterEach(() => {
    resetChimeAudio();
    delete (window as { AudioContext?: unknown }).AudioContext;
  });

  it('queues no chime, and plays once a gesture has unlocked the audio', async () => {
    const decoded: number[] = [];
    let allowed = false;
    class GatedAudioContext {
      state = 'suspended';
      destination = {};
      resume() {
        if (allowed) this.state = 'running';
        return new Promise<void>(() => undefined);
      }
      async decodeAudioData(buffer: ArrayBuffer) {
        decoded.push(buffer.byteLength);
        return {};
      }
      createGain() {
        return { gain: { value: 1 }, connect() {} };
      }
      createBufferSource() {
        return { buffer: null, connect() {}, start() {} };
      }
    }
    (window as { AudioContext?: unknown }).AudioContext = GatedAudioContext;
    await playChime({ enabled: true, volume: 80, kind: 'beep' });
    expect(decoded).toEqual([]);
    allowed = true;
    unlockChimeAudio();
    await playChime({ enabled: true, volume: 80, kind: 'beep' });
    expect(decoded).toEqual([44 + 2 * 6615]);
  });
});
