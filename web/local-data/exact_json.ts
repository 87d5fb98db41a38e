// JSON with exact 64-bit integers. Clock values pass 2^53 in 2028, so the page's own JSON
// parse would round them; this codec keeps every integer digit for digit both ways.
//
// Parsing: an integer literal that a number holds exactly stays a number, any other integer
// becomes a BigInt. Under the clock keys every integer becomes a BigInt, so readers of those
// members always see the same type. Serialising: a BigInt is written as a plain JSON integer.

/** Members that always hold clock values. */
export const CLOCK_KEYS: ReadonlySet<string> = new Set([
  'hlc_timestamp',
  'crdt_clock',
  'last_pull_hlc',
  'last_push_hlc',
  'server_hlc',
  'since_hlc',
  'next_hlc',
]);

export type ExactJson = null | boolean | number | bigint | string | ExactJson[] | { [key: string]: ExactJson };

class Parser {
  private i = 0;

  constructor(private readonly text: string) {}

  parse(): ExactJson {
    const value = this.value(false);
    this.space();
    if (this.i !== this.text.length) this.fail('unexpected text after the value');
    return value;
  }

  private fail(what: string): never {
    throw new SyntaxError(`JSON: ${what} at position ${this.i}`);
  }

  private space(): void {
    const t = this.text;
    for (;;) {
      const c = t.charCodeAt(this.i);
      if (c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09) this.i += 1;
      else return;
    }
  }

  private value(clock: boolean): ExactJson {
    this.space();
    const c = this.text.charCodeAt(this.i);
    if (c === 0x7b) return this.object();
    if (c === 0x5b) return this.array();
    if (c === 0x22) return this.string();
    if (c === 0x2d || (c >= 0x30 && c <= 0x39)) return this.number(clock);
    if (this.text.startsWith('true', this.i)) {
      this.i += 4;
      return true;
    }
    if (this.text.startsWith('false', this.i)) {
      this.i += 5;
      return false;
    }
    if (this.text.startsWith('null', this.i)) {
      this.i += 4;
      return null;
    }
    return this.fail(Number.isNaN(c) ? 'unexpected end' : 'unexpected character');
  }

  private object(): { [key: string]: ExactJson } {
    const out: { [key: string]: ExactJson } = {};
    this.i += 1;
    this.space();
    if (this.text.charCodeAt(this.i) === 0x7d) {
      this.i += 1;
      return out;
    }
    for (;;) {
      this.space();
      if (this.text.charCodeAt(this.i) !== 0x22) this.fail('expected a member name');
      const key = this.string();
      this.space();
      if (this.text.charCodeAt(this.i) !== 0x3a) this.fail("expected ':'");
      this.i += 1;
      const value = this.value(CLOCK_KEYS.has(key));
      // A member named like a prototype property must stay a plain member.
      if (key === '__proto__')
        Object.defineProperty(out, key, { value, enumerable: true, writable: true, configurable: true });
      else out[key] = value;
      this.space();
      const c = this.text.charCodeAt(this.i);
      this.i += 1;
      if (c === 0x2c) continue;
      if (c === 0x7d) return out;
      this.i -= 1;
      this.fail("expected ',' or '}'");
    }
  }

  private array(): ExactJson[] {
    const out: ExactJson[] = [];
    this.i += 1;
    this.space();
    if (this.text.charCodeAt(this.i) === 0x5d) {
      this.i += 1;
      return out;
    }
    for (;;) {
      out.push(this.value(false));
      this.space();
      const c = this.text.charCodeAt(this.i);
      this.i += 1;
      if (c === 0x2c) continue;
      if (c === 0x5d) return out;
      this.i -= 1;
      this.fail("expected ',' or ']'");
    }
  }

  private string(): string {
    const t = this.text;
    const start = this.i + 1;
    let j = start;
    let escaped = false;
    for (;;) {
      const c = t.charCodeAt(j);
      if (Number.isNaN(c)) {
        this.i = j;
        this.fail('unterminated string');
      }
      if (c === 0x22) break;
      if (c === 0x5c) {
        escaped = true;
        j += 2;
        continue;
      }
      if (c < 0x20) {
        this.i = j;
        this.fail('control character in string');
      }
      j += 1;
    }
    this.i = j + 1;
    // Escapes are rare; the page's own parser decodes them exactly.
    return escaped ? (JSON.parse(t.slice(start - 1, j + 1)) as string) : t.slice(start, j);
  }

  private number(clock: boolean): number | bigint {
    const t = this.text;
    const start = this.i;
    let j = start;
    if (t.charCodeAt(j) === 0x2d) j += 1;
    const digitsStart = j;
    while (isDigit(t.charCodeAt(j))) j += 1;
    if (j === digitsStart) {
      this.i = j;
      this.fail('expected a digit');
    }
    if (t.charCodeAt(digitsStart) === 0x30 && j - digitsStart > 1) {
      this.i = digitsStart;
      this.fail('leading zero');
    }
    let integer = true;
    if (t.charCodeAt(j) === 0x2e) {
      integer = false;
      j += 1;
      const fraction = j;
      while (isDigit(t.charCodeAt(j))) j += 1;
      if (j === fraction) {
        this.i = j;
        this.fail('expected a digit');
      }
    }
    const e = t.charCodeAt(j);
    if (e === 0x65 || e === 0x45) {
      integer = false;
      j += 1;
      const sign = t.charCodeAt(j);
      if (sign === 0x2b || sign === 0x2d) j += 1;
      const exponent = j;
      while (isDigit(t.charCodeAt(j))) j += 1;
      if (j === exponent) {
        this.i = j;
        this.fail('expected a digit');
      }
    }
    this.i = j;
    const literal = t.slice(start, j);
    if (!integer) return Number(literal);
    if (clock) return BigInt(literal);
    // Up to 15 digits always fit; longer ones only when the number is still exact.
    if (j - digitsStart <= 15) return Number(literal);
    const n = Number(literal);
    return Number.isSafeInteger(n) ? n : BigInt(literal);
  }
}

function isDigit(c: number): boolean {
  return c >= 0x30 && c <= 0x39;
}

/** Parses JSON text, keeping integers beyond 2^53 and every clock member as BigInt. */
export function parseExact(text: string): ExactJson {
  return new Parser(text).parse();
}

/** JSON text of a value, with BigInt written as a plain integer and texts well formed. Follows
 *  JSON.stringify otherwise: `toJSON`, undefined members left out, undefined in lists and
 *  non-finite numbers as null. */
export function stringifyExact(value: unknown): string {
  const out = write(value);
  return out === undefined ? 'null' : out;
}

const LONE_SURROGATE = /[\uD800-\uDFFF]/;

/** The text with every unpaired UTF-16 surrogate (half of a character, as when a note is cut in
 *  the middle of an emoji) replaced by U+FFFD, which every JSON reader and store accepts. */
export function wellFormed(text: string): string {
  if (!LONE_SURROGATE.test(text)) return text;
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        out += text[i] + text[i + 1];
        i += 1;
      } else out += '\uFFFD';
    } else if (c >= 0xdc00 && c <= 0xdfff) out += '\uFFFD';
    else out += text[i];
  }
  return out;
}

function write(value: unknown): string | undefined {
  switch (typeof value) {
    case 'bigint':
      return value.toString();
    case 'string':
      return JSON.stringify(wellFormed(value));
    case 'number':
      return Number.isFinite(value) ? String(value) : 'null';
    case 'boolean':
      return value ? 'true' : 'false';
    case 'undefined':
    case 'function':
    case 'symbol':
      return undefined;
    default:
      break;
  }
  if (value === null) return 'null';
  const withJson = value as { toJSON?: () => unknown };
  if (typeof withJson.toJSON === 'function') return write(withJson.toJSON());
  if (Array.isArray(value)) {
    const parts = value.map((item) => write(item) ?? 'null');
    return `[${parts.join(',')}]`;
  }
  const parts: string[] = [];
  for (const [key, member] of Object.entries(value as Record<string, unknown>)) {
    const text = write(member);
    if (text !== undefined) parts.push(`${JSON.stringify(wellFormed(key))}:${text}`);
  }
  return `{${parts.join(',')}}`;
}

/** A clock value as BigInt from what a store or server handed back; null when there is none. */
export function toClockValue(value: unknown): bigint | null {
  if (typeof value === 'bigint') return value;
  if (typeof value === 'number') {
    // A number here is already exact: larger values arrive as BigInt from the codec.
    return Number.isInteger(value) ? BigInt(value) : null;
  }
  if (typeof value === 'string' && /^-?\d+$/.test(value.trim())) return BigInt(value.trim());
  return null;
}
