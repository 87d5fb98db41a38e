// What the outlet form sends: trimmed texts, a cleared field left out for the server to clear,
// and the fuel flag only where the organisation keeps one.
import { describe, expect, it } from 'vitest';
import { formValuesOf, outletBody } from './outlets_api';

describe('the outlet form body', () => {
  const filled = {
    ...formValuesOf({ id: 'o1', name: 'Kios', code: 'K1', city: 'Cilacap', province: 'Jawa Tengah' }),
    address: '  Jl. Stasiun 3 ',
    city: '   ',
    phone: '',
  };
  it.each([
    [
      'a cleared city and an empty phone are left out',
      false,
      { name: 'Kios', code: 'K1', address: 'Jl. Stasiun 3', province: 'Jawa Tengah', timezone: 'Asia/Jakarta' },
    ],
    [
      'a fuel station sends its flag',
      true,
      {
        name: 'Kios',
        code: 'K1',
        address: 'Jl. Stasiun 3',
        province: 'Jawa Tengah',
        timezone: 'Asia/Jakarta',
        is_bbm_final_location: false,
      },
    ],
  ])('%s', (_, fuelStation, body) => expect(outletBody(filled, fuelStation)).toEqual(body));

  it('starts a new outlet in Jakarta time', () => {
    expect(formValuesOf(null)).toMatchObject({ name: '', timezone: 'Asia/Jakarta', bbmFinal: false });
  });
});
