import { describe, expect, it } from 'vitest';
import { parseExact, stringifyExact, toClockValue } from './exact_json';

describe('exact JSON', () => {
  it('keeps integers beyond 2^53 and every clock member exact, both ways', () => {
    const text =
      '{"hlc_timestamp":9223372036854775807,"server_hlc":12,"big":9007199254740993,"safe":9007199254740991,' +
      '"neg":-9007199254740993,"real":1.5e3,"frac":7500.5,"list":[18446744073709551615,1],"s":"9007199254740993"}';
    const value = parseExact(text) as Record<string, unknown>;
    expect(value).toEqual({
      hlc_timestamp: 9223372036854775807n,
      server_hlc: 12n,
      big: 9007199254740993n,
      safe: 9007199254740991,
      neg: -9007199254740993n,
      real: 1500,
      frac: 7500.5,
      list: [18446744073709551615n, 1],
      s: '9007199254740993',
    });
    expect(stringifyExact(value)).toBe(text.replace('1.5e3', '1500'));
  });

  it('reads strings, escapes and nesting like the standard parser', () => {
    const samples = [
      '{"a":"x\\"y\\\\z\\n\\u00e9\\ud83d\\ude00","b":[true,false,null,{}],"c":[],"d":{"e":{"f":[0,-0.25,1E-7]}}}',
      '  [ 1 , "two" , { "three" : 3 } ]  ',
      '"plain"',
      'null',
    ];
    for (const text of samples) expect(parseExact(text)).toEqual(JSON.parse(text));
    const odd = { s: 'tab\t"quote"', u: undefined, n: Number.NaN, d: new Date(0), l: [undefined, 1] };
    expect(stringifyExact(odd)).toBe(JSON.stringify(odd));
  });

  it.each(['', '{', '{"a":1,}', '[1 2]', '01', '1.', '-', '"open', 'tru', '{"a":1} x', '{a:1}'])(
    'refuses %j',
    (text) => {
      expect(() => parseExact(text)).toThrow(SyntaxError);
    },
  );

  it('reads clock values from what a store or server hands back', () => {
    expect(toClockValue(5)).toBe(5n);
    expect(toClockValue(9223372036854775807n)).toBe(9223372036854775807n);
    expect(toClockValue('9007199254740993')).toBe(9007199254740993n);
    expect(toClockValue(null)).toBeNull();
    expect(toClockValue(1.5)).toBeNull();
  });
});
