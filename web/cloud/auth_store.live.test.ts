import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { api } from './api';
import { REFRESH_KEY, TOKEN_KEY } from './session_keys';
import { signIn, testServer, until } from '../test/helpers';
import { useAuthStore } from './auth_store';
import type { Outlet, User } from './entities';

function resetSession() {
  localStorage.clear();
  useAuthStore.setState({ user: null, token: null, orgId: null, outlets: [], outletId: null, viewAllOutlets: false });
}

describe('AuthStore', () => {
  let base: string;

  beforeAll(() => {
    base = testServer().apiBaseUrl;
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
});
