// What the shared stores do when the session ends or the outlet changes: the cart empties, the
// screen goes home, and the new outlet's stock and tax load.
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { api } from '../cloud/api';
import { useAuthStore } from '../cloud/auth_store';
import { outletIds, signIn, type SignedIn, testServer, until } from '../test/helpers';
import { useCartStore } from './cart_store';
import { setLocalStockReader } from './outlet_stock';
import { useScreenStore } from './screen_store';
import { type StockMap, useStockMapStore } from './stock_map_store';
import { useTaxConfigStore } from './tax_config_store';

const SESSION_KEYS = [
  'quilby_token',
  'quilby_refresh',
  'quilby_org_id',
  'quilby_user',
  'quilby_outlet',
  'quilby_view_all',
];

function resetSession() {
  localStorage.clear();
  useAuthStore.setState({ user: null, token: null, orgId: null, outlets: [], outletId: null, viewAllOutlets: false });
  useCartStore.getState().clear();
  useStockMapStore.getState().setMap({});
  useTaxConfigStore.getState().setConfig(null);
  setLocalStockReader(null);
}

describe('the session and the shared stores', () => {
  let owner: SignedIn;
  let o1: string;
  let o2: string;

  beforeAll(async () => {
    const base = testServer().apiBaseUrl;
    owner = await signIn(base, 'owner');
    [o1, o2] = await outletIds(base, owner.access_token);
  });
  beforeEach(resetSession);

  it('logout removes the session, empties the cart and keeps the theme', () => {
    useAuthStore.getState().setAuth('access', 'refresh', { id: 'u1', org_id: 'org1', role_name: 'Owner' });
    useAuthStore.getState().setViewAllOutlets(true);
    useAuthStore.getState().selectOutlet('o');
    localStorage.setItem('quilby_theme', 'dark');
    useCartStore
      .getState()
      .addItem({ variantId: 'v', productId: 'p', categoryId: null, name: 'n', variantName: '', price: 1 });
    useScreenStore.getState().setScreen('reports');
    useAuthStore.getState().logout();
    for (const key of SESSION_KEYS) expect(localStorage.getItem(key)).toBeNull();
    expect(localStorage.getItem('quilby_theme')).toBe('dark');
    expect(useCartStore.getState().items).toEqual([]);
    expect(useScreenStore.getState().screen).toBe('beranda');
    const s = useAuthStore.getState();
    expect([s.token, s.user, s.orgId, s.outletId, s.viewAllOutlets, s.outlets]).toEqual([
      null,
      null,
      null,
      null,
      false,
      [],
    ]);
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
      useCartStore
        .getState()
        .addItem({ variantId: 'v', productId: 'p', categoryId: null, name: 'n', variantName: '', price: 1 });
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
