import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { api } from './api';
import { REFRESH_KEY, TOKEN_KEY } from './session_keys';
import { outletIds, signIn, type SignedIn, testServer, until } from '../test/helpers';
import { useAuthStore } from './auth_store';
import { useCartStore } from '../shared/cart_store';
import type { Outlet, User } from './entities';
import { setLocalStockReader } from '../shared/outlet_stock';
import { useScreenStore } from '../shared/screen_store';
import { type StockMap, useStockMapStore } from '../shared/stock_map_store';
import { useTaxConfigStore } from '../shared/tax_config_store';

const SESSION_KEYS = ['quilby_token', 'quilby_refresh', 'quilby_org_id', 'quilby_user', 'quilby_outlet', 'quilby_view_all'];

function resetSession() {
  localStorage.clear();
  useAuthStore.setState({ user: null, token: null, orgId: null, outlets: [], outletId: null, viewAllOutlets: false });
  useCartStore.getState().clear();
  useStockMapStore.getState().setMap({});
  useTaxConfigStore.getState().setConfig(null);
  setLocalStockReader(null);
}

describe('AuthStore', () => {
  let base: string;
  let owner: SignedIn;
  let o1: string;
  let o2: string;

  beforeAll(async () => {
    base = testServer().apiBaseUrl;
    owner = await signIn(base, 'owner');
    [o1, o2] = await outletIds(base, owner.access_token);
  });
  beforeEach(resetSession);

  it.each([
    ['no stored outlet', null, [{ id: 'a' }, { id: 'b' }], 'a'],
    ['the stored outlet', 'b', [{ id: 'a' }, { id: 'b' }], 'b'],
    ['a stored outlet no longer listed', 'gone', [{ id: 'a' }, { id: 'b' }], 'a'],
    ['an empty list', 'kept', [], 'kept'],
  ])('setOutlets with %s selects the right outlet', (_name, stored, list: Outlet[], selected) => {
    if (stored) {
      localStorage.setItem('quilby_outlet', stored);
      useAuthStore.setState({ outletId: stored });
    }
    useAuthStore.getState().setOutlets(list);
    expect(useAuthStore.getState().outletId).toBe(selected);
    expect(localStorage.getItem('quilby_outlet')).toBe(selected);
  });

  // The flag outlives a failed refresh in storage; the next user keeps it only if allowed.
  it.each([
    ['an owner', { role_name: ' Owner ' }, true],
    ['an admin.all holder', { role_name: 'Supervisor', permissions: ['admin.all'] }, true],
    ['report.view_all as JSON text', { role_name: 'Finance Staff', permissions: '["report.view_all"]' }, true],
    ['a cashier', { role_name: 'Cashier', permissions: [] }, false],
    ['unreadable permissions', { role_name: 'Manager', permissions: '{oops' }, false],
  ])('setAuth keeps the all-outlets view for %s: %s', (_name, fields, kept) => {
    localStorage.setItem('quilby_view_all', '1');
    useAuthStore.setState({ viewAllOutlets: true });
    const serial = useAuthStore.getState().sessionSerial;
    const user: User = { id: 'u1', org_id: 'org1', ...fields };
    useAuthStore.getState().setAuth('access', 'refresh', user);
    const s = useAuthStore.getState();
    expect(s.viewAllOutlets).toBe(kept);
    expect(localStorage.getItem('quilby_view_all')).toBe(kept ? '1' : '0');
    expect([s.token, s.orgId, localStorage.getItem('quilby_org_id'), localStorage.getItem('quilby_refresh')]).toEqual([
      'access',
      'org1',
      'org1',
      'refresh',
    ]);
    expect(s.sessionSerial).toBe(serial + 1);
  });

  it('logout removes the session, empties the cart and keeps the theme', () => {
    useAuthStore.getState().setAuth('access', 'refresh', { id: 'u1', org_id: 'org1', role_name: 'Owner' });
    useAuthStore.getState().setViewAllOutlets(true);
    useAuthStore.getState().selectOutlet('o');
    localStorage.setItem('quilby_theme', 'dark');
    useCartStore.getState().addItem({ variantId: 'v', productId: 'p', categoryId: null, name: 'n', variantName: '', price: 1 });
    useScreenStore.getState().setScreen('reports');
    useAuthStore.getState().logout();
    for (const key of SESSION_KEYS) expect(localStorage.getItem(key)).toBeNull();
    expect(localStorage.getItem('quilby_theme')).toBe('dark');
    expect(useCartStore.getState().items).toEqual([]);
    expect(useScreenStore.getState().screen).toBe('beranda');
    const s = useAuthStore.getState();
    expect([s.token, s.user, s.orgId, s.outletId, s.viewAllOutlets, s.outlets]).toEqual([null, null, null, null, false, []]);
  });

  it('hydrate restores the token past an unreadable stored user and fetches the user', async () => {
    const s = await signIn(base, 'owner');
    localStorage.setItem('quilby_token', s.access_token);
    localStorage.setItem('quilby_org_id', s.user.org_id);
    localStorage.setItem('quilby_user', '{not json');
    useAuthStore.getState().hydrate();
    expect(useAuthStore.getState().hydrated).toBe(true);
    expect(useAuthStore.getState().token).toBe(s.access_token);
    expect(useAuthStore.getState().user).toBeNull();
    await until(() => useAuthStore.getState().user !== null, 'the profile');
    expect(useAuthStore.getState().user?.id).toBe(s.user.id);
    expect(JSON.parse(localStorage.getItem('quilby_user') ?? 'null').id).toBe(s.user.id);
  });

  it('a refreshed token reaches the store without starting a new session', async () => {
    const s = await signIn(base, 'owner');
    useAuthStore.getState().setAuth(s.access_token, s.refresh_token, s.user);
    localStorage.setItem(TOKEN_KEY, 'no-longer-accepted');
    useAuthStore.setState({ token: 'no-longer-accepted' });
    const serial = useAuthStore.getState().sessionSerial;
    await api.get('/users/me');
    const renewed = localStorage.getItem(TOKEN_KEY);
    expect(renewed).not.toBe('no-longer-accepted');
    expect(useAuthStore.getState().token).toBe(renewed);
    expect(useAuthStore.getState().sessionSerial).toBe(serial);
    expect(localStorage.getItem(REFRESH_KEY)).not.toBe(s.refresh_token);
  });

  describe('switchOutlet', () => {
    beforeEach(() => {
      useAuthStore.getState().setAuth(owner.access_token, owner.refresh_token, owner.user);
      useAuthStore.getState().selectOutlet(o1);
      useAuthStore.getState().setViewAllOutlets(true);
    });

    it('merges the cloud’s first stock page over the outlet’s local stock and loads its tax', async () => {
      const cloud = await api.get<{ data: { variant_id: string; quantity: number }[]; total: number }>('/inventory', {
        outlet_id: o2,
        per_page: 100,
      });
      const first = cloud.data.data[0];
      const localOfO2: StockMap = { 'only-in-local-store': 7, [first.variant_id]: first.quantity + 50 };
      setLocalStockReader(async (outlet) => (outlet === o2 ? localOfO2 : {}));
      useCartStore.getState().addItem({ variantId: 'v', productId: 'p', categoryId: null, name: 'n', variantName: '', price: 1 });
      useStockMapStore.getState().setMap({ 'from-the-old-outlet': 3 });

      useAuthStore.getState().switchOutlet(o2);
      expect(useAuthStore.getState().outletId).toBe(o2);
      expect(useAuthStore.getState().viewAllOutlets).toBe(false);
      expect([localStorage.getItem('quilby_outlet'), localStorage.getItem('quilby_view_all')]).toEqual([o2, '0']);
      expect(useCartStore.getState().items).toEqual([]);

      await until(() => useTaxConfigStore.getState().config !== null, 'the tax settings');
      const map = useStockMapStore.getState().map;
      expect(map['only-in-local-store']).toBe(7);
      expect(map[first.variant_id]).toBe(first.quantity);
      expect(map['from-the-old-outlet']).toBeUndefined();
      expect(Object.keys(map)).toHaveLength(Math.min(cloud.data.data.length, 100) + 1);
      expect(useTaxConfigStore.getState().config).toMatchObject({ outlet_id: o2, ppn_rate: expect.any(Number) });
    });

    it('drops a load overtaken by another switch', async () => {
      setLocalStockReader(async (outlet) => ({ [`local-of-${outlet}`]: 1 }));
      useAuthStore.getState().switchOutlet(o2);
      useAuthStore.getState().switchOutlet(o1);
      await until(() => useTaxConfigStore.getState().config !== null, 'the tax settings');
      const map = useStockMapStore.getState().map;
      expect(map[`local-of-${o1}`]).toBe(1);
      expect(map[`local-of-${o2}`]).toBeUndefined();
      expect(useTaxConfigStore.getState().config?.outlet_id).toBe(o1);
    });
  });
});
