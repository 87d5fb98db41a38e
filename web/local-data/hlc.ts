// The hybrid logical clock: wall-clock milliseconds since 2024 times 65,536 plus a 16-bit
// counter. Values are BigInt: they pass 2^53 on 2028-05-09, beyond what a number holds.

export const EPOCH = 1704067200000;
const EPOCH_N = BigInt(EPOCH);
const SHIFT = 16n;
const COUNTER_LIMIT = 65536;

function wallPhysical(): bigint {
  return BigInt(Date.now()) - EPOCH_N;
}

export class HybridLogicalClock {
  private physicalTime = 0n;
  private logicalCounter = 0;

  constructor(private readonly nodeId: string) {}

  /** Issues a new local value. */
  now(): bigint {
    const p = wallPhysical();
    if (p > this.physicalTime) {
      this.physicalTime = p;
      this.logicalCounter = 0;
    } else {
      this.advanceCounter(this.logicalCounter + 1);
    }
    return this.value();
  }

  /** Merges a value received from the server and issues a new value above it. */
  receive(remote: bigint): bigint {
    const rp = remote >> SHIFT;
    const rc = Number(remote & 0xffffn);
    const p = wallPhysical();
    if (p > this.physicalTime && p > rp) {
      this.physicalTime = p;
      this.logicalCounter = 0;
    } else if (rp > this.physicalTime) {
      this.physicalTime = rp;
      this.advanceCounter(rc + 1);
    } else if (rp === this.physicalTime) {
      this.advanceCounter(Math.max(this.logicalCounter, rc) + 1);
    } else {
      this.advanceCounter(this.logicalCounter + 1);
    }
    return this.value();
  }

  /** Takes in a value already issued earlier (stored before a restart): later values lie above
   *  it, without issuing one now. */
  observe(stored: bigint): void {
    const sp = stored >> SHIFT;
    const sc = Number(stored & 0xffffn);
    if (sp > this.physicalTime || (sp === this.physicalTime && sc > this.logicalCounter)) {
      this.physicalTime = sp;
      this.logicalCounter = sc;
    }
  }

  getNodeId(): string {
    return this.nodeId;
  }

  static extractPhysical(value: bigint): number {
    return Number((value >> SHIFT) + EPOCH_N);
  }

  // A full counter moves the time on by one millisecond instead of wrapping, so values never
  // fall below one already issued.
  private advanceCounter(next: number): void {
    if (next >= COUNTER_LIMIT) {
      this.physicalTime += 1n;
      this.logicalCounter = 0;
    } else {
      this.logicalCounter = next;
    }
  }

  private value(): bigint {
    return (this.physicalTime << SHIFT) + BigInt(this.logicalCounter);
  }
}

export function extractPhysical(value: bigint): number {
  return HybridLogicalClock.extractPhysical(value);
}

export function extractLogical(value: bigint): number {
  return Number(value & 0xffffn);
}

export function toDate(value: bigint): Date {
  return new Date(extractPhysical(value));
}

let clock: HybridLogicalClock | null = null;

/** Creates the page's clock; a later call replaces it. */
export function initClock(nodeId: string): HybridLogicalClock {
  clock = new HybridLogicalClock(nodeId);
  return clock;
}

function standbyId(): string {
  return `temp-${Math.random().toString(36).slice(2, 8)}`;
}

/** The page's clock, created with a stand-by node id when start-up has not made one yet. */
export function getClock(): HybridLogicalClock {
  clock ??= new HybridLogicalClock(standbyId());
  return clock;
}
