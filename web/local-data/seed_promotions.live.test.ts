// The cashier's copy of the promotions at seeding, against a server of its own and the real
// store: every page of the list, not only the first.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ORG_ID_KEY, OUTLET_KEY, REFRESH_KEY, TOKEN_KEY, USER_KEY } from '../cloud/session_keys';
import { type LocalStore, openLocalStore, removeHost } from '../test/bridge';
import { outletIds } from '../test/helpers';
import { useOwnServer } from '../test/own_server';
import { seedConfigCaches } from './data_seeder';
import { LocalDb } from './local_db';

const own = useOwnServer();
let store: LocalStore;

beforeAll(async () => {
  for (let i = 1; i <= 23; i += 1) {
    await own.call('/promotions', 'POST', {
      name: `Promo ${String(i).padStart(2, '0')}`,
      discount_type: 'percentage',
      discount_value: i,
      start_date: '2020-01-01',
      applies_to: i === 1 ? 'category' : 'all',
      target_ids: i === 1 ? ['cat-a', 'cat-b'] : [],
      promo_code: i === 1 ? 'pertama' : null,
      is_stackable: i === 1,
    });
  }
  const { owner } = own;
  localStorage.setItem(TOKEN_KEY, owner.access_token);
  localStorage.setItem(REFRESH_KEY, owner.refresh_token);
  localStorage.setItem(ORG_ID_KEY, owner.user.org_id);
  localStorage.setItem(USER_KEY, JSON.stringify(owner.user));
  localStorage.setItem(OUTLET_KEY, (await outletIds(own.server.apiBaseUrl, owner.access_token))[0]);
  store = await openLocalStore();
});

afterAll(async () => {
  await store.stop();
  removeHost();
});

describe('seeding the promotions', () => {
  it('brings all 25 into the local table, beyond the first page of 20', async () => {
    await seedConfigCaches();
    expect(Number(await LocalDb.scalar('SELECT COUNT(*) AS n FROM promotions'))).toBe(25);
    expect(
      await LocalDb.queryOne(
        "SELECT promo_code, applies_to, target_ids, is_stackable, is_active FROM promotions WHERE name = 'Promo 01'",
      ),
    ).toEqual({
      promo_code: 'PERTAMA',
      applies_to: 'category',
      target_ids: ['cat-a', 'cat-b'],
      is_stackable: 1,
      is_active: 1,
    });
  });
});
