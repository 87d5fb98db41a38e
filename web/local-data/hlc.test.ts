import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EPOCH, extractLogical, extractPhysical, getClock, HybridLogicalClock, initClock, toDate } from './hlc';

// Every case runs in 2029, where clock values no longer fit a number exactly.
const T0 = Date.UTC(2029, 2, 1, 4, 30, 0);
const P0 = BigInt(T0 - EPOCH);
const v = (physicalOffsetMs: number, counter: number) => ((P0 + BigInt(physicalOffsetMs)) << 16n) + BigInt(counter);

type Step = { wall: number; now: true } | { wall: number; receive: bigint };

describe('HybridLogicalClock', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const cases: { name: string; steps: Step[]; expected: bigint[] }[] = [
    {
      name: 'two values within one millisecond',
      steps: [
        { wall: 0, now: true },
        { wall: 0, now: true },
      ],
      expected: [v(0, 0), v(0, 1)],
    },
    {
      name: 'a later millisecond resets the counter',
      steps: [
        { wall: 0, now: true },
        { wall: 0, now: true },
        { wall: 1, now: true },
      ],
      expected: [v(0, 0), v(0, 1), v(1, 0)],
    },
    {
      name: 'the wall clock set back a minute',
      steps: [
        { wall: 0, now: true },
        { wall: -60_000, now: true },
      ],
      expected: [v(0, 0), v(0, 1)],
    },
    {
      name: 'a server value 10 s ahead, then a local event within those 10 s',
      steps: [
        { wall: 0, now: true },
        { wall: 0, receive: v(10_000, 5) },
        { wall: 3_000, now: true },
      ],
      expected: [v(0, 0), v(10_000, 6), v(10_000, 7)],
    },
    {
      name: 'an older server value only raises the counter',
      steps: [
        { wall: 0, now: true },
        { wall: 0, receive: v(-5_000, 9) },
      ],
      expected: [v(0, 0), v(0, 1)],
    },
    {
      name: 'an older server value after the wall clock moved past both',
      steps: [
        { wall: 0, now: true },
        { wall: 20, receive: v(-5_000, 9) },
      ],
      expected: [v(0, 0), v(20, 0)],
    },
    {
      name: 'a server value at the same millisecond takes the larger counter',
      steps: [
        { wall: 0, now: true },
        { wall: 0, now: true },
        { wall: 0, receive: v(0, 40) },
        { wall: 0, receive: v(0, 3) },
      ],
      expected: [v(0, 0), v(0, 1), v(0, 41), v(0, 42)],
    },
    {
      name: 'a full counter moves the time on instead of wrapping (local)',
      steps: [
        { wall: 0, receive: v(500, 65_534) },
        { wall: 0, now: true },
        { wall: 0, now: true },
      ],
      expected: [v(500, 65_535), v(501, 0), v(501, 1)],
    },
    {
      name: 'a full counter moves the time on instead of wrapping (server value at the limit)',
      steps: [
        { wall: 0, receive: v(500, 65_535) },
        { wall: 0, now: true },
      ],
      expected: [v(501, 0), v(501, 1)],
    },
  ];

  it.each(cases)('$name', ({ steps, expected }) => {
    const clock = new HybridLogicalClock('dev-1');
    const got = steps.map((step) => {
      vi.setSystemTime(T0 + step.wall);
      return 'now' in step ? clock.now() : clock.receive(step.receive);
    });
    expect(got).toEqual(expected);
  });

  it('keeps every value exact and rising past 2^53 through a burst of 70,000 values in one millisecond', () => {
    vi.setSystemTime(T0);
    const clock = new HybridLogicalClock('dev-1');
    let previous = clock.now();
    expect(previous > 2n ** 53n).toBe(true);
    expect(extractPhysical(previous)).toBe(T0);
    let notOneApart = 0;
    for (let i = 0; i < 70_000; i++) {
      const next = clock.now();
      if (next - previous !== 1n) notOneApart += 1; // 65,535 counter steps, then the next millisecond
      previous = next;
    }
    expect(notOneApart).toBe(0);
    expect(extractPhysical(previous)).toBe(T0 + 1);
    expect(extractLogical(previous)).toBe(70_000 - 65_536);
    expect(toDate(previous).toISOString()).toBe('2029-03-01T04:30:00.001Z');
  });

  it('stays above a value stored before a restart while the wall clock lies behind it', () => {
    vi.setSystemTime(T0);
    const clock = new HybridLogicalClock('dev-1');
    clock.observe(v(90_000, 12));
    expect(clock.now()).toBe(v(90_000, 13));
    clock.observe(v(-1, 0)); // an older stored value changes nothing
    expect(clock.now()).toBe(v(90_000, 14));
  });

  it('splits a value into wall-clock milliseconds and counter', () => {
    expect(extractPhysical(65_536n * 1000n + 7n)).toBe(EPOCH + 1000);
    expect(extractLogical(65_536n * 1000n + 7n)).toBe(7);
  });

  it('hands out a stand-by clock until start-up creates the device clock', () => {
    expect(getClock().getNodeId()).toMatch(/^temp-[0-9a-z]{1,6}$/);
    const device = initClock('dev-9');
    expect(getClock()).toBe(device);
    expect(getClock().getNodeId()).toBe('dev-9');
  });
});
