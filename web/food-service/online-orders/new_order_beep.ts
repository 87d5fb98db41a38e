// The online-orders page's two-tone beep: a sine at 880 Hz fading over 0.5 s, and 300 ms after
// it started one at 1100 Hz fading over 0.4 s. A web view without audio stays silent.

type AudioContextClass = typeof AudioContext;

function tone(ctx: AudioContext, frequency: number, startAt: number, seconds: number): void {
  const oscillator = ctx.createOscillator();
  const gain = ctx.createGain();
  oscillator.type = 'sine';
  oscillator.frequency.value = frequency;
  gain.gain.setValueAtTime(0.3, startAt);
  gain.gain.exponentialRampToValueAtTime(0.01, startAt + seconds);
  oscillator.connect(gain);
  gain.connect(ctx.destination);
  oscillator.start(startAt);
  oscillator.stop(startAt + seconds);
}

export function newOrderBeep(): void {
  try {
    const w = window as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
    const Ctor = w.AudioContext ?? w.webkitAudioContext;
    if (!Ctor) return;
    const ctx = new Ctor();
    const now = ctx.currentTime;
    tone(ctx, 880, now, 0.5);
    tone(ctx, 1100, now + 0.3, 0.4);
  } catch {
    // No sound here; the list still shows the order.
  }
}
