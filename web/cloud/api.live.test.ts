import type { AxiosError, AxiosResponse } from 'axios';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { getRecentErrors } from './error_log';
import { freePort, outletIds, signIn, type SignedIn, testServer } from '../test/helpers';
import { api, imageUrl } from './api';
import { API_BASE_URL, setApiBaseUrl, SERVER_URL } from './base_url';
import { reloadPage } from './page_reload';
import { OUTLET_KEY, ORG_ID_KEY, REFRESH_KEY, TOKEN_KEY, USER_KEY, VIEW_ALL_KEY } from './session_keys';
import { onAccessTokenRefreshed, refreshAccessToken } from './token_refresh';

// The reload itself is the one thing jsdom cannot do; everything else goes to the real server.
vi.mock('./page_reload', () => ({ reloadPage: vi.fn() }));

const STALE = 'no-longer-accepted-token';

function storeSession(s: SignedIn, outletId: string | null, viewAll = false) {
  localStorage.setItem(TOKEN_KEY, s.access_token);
  localStorage.setItem(REFRESH_KEY, s.refresh_token);
  localStorage.setItem(ORG_ID_KEY, s.user.org_id);
  localStorage.setItem(USER_KEY, JSON.stringify(s.user));
  if (outletId) localStorage.setItem(OUTLET_KEY, outletId);
  localStorage.setItem(VIEW_ALL_KEY, viewAll ? '1' : '0');
}

/** What actually went out: the outlet header and the query's outlet_id. */
async function sent(request: Promise<AxiosResponse>) {
  let res: AxiosResponse | undefined;
  try {
    res = await request;
  } catch (error) {
    res = (error as AxiosError).response;
    if (!res) throw error;
  }
  const url = new URL((res.request as XMLHttpRequest).responseURL);
  return {
    header: (res.config.headers['X-Outlet-ID'] as string | undefined) ?? null,
    query: url.searchParams.get('outlet_id'),
    res,
  };
}

describe('ApiClient', () => {
  let base: string;
  let owner: SignedIn;
  let o1: string;
  let o2: string;

  beforeAll(async () => {
    base = testServer().apiBaseUrl;
    owner = await signIn(base, 'owner');
    [o1, o2] = await outletIds(base, owner.access_token);
  });

  beforeEach(() => {
    localStorage.clear();
    vi.mocked(reloadPage).mockClear();
  });

  afterEach(() => {
    setApiBaseUrl(base);
  });

  describe('outlet scoping', () => {
    it.each([
      // method, path, all-outlets view, caller's own outlet_id, header, query
      ['get', '/transactions', false, undefined, 'o1', 'o1'],
      ['get', '/transactions', true, undefined, null, null],
      ['post', '/transactions', true, undefined, 'o1', null],
      ['get', '/inventory', false, 'o2', 'o1', 'o2'],
      ['get', '/inventory', true, undefined, 'o1', 'o1'],
      ['get', '/products', false, undefined, null, null],
      ['get', '/taxonomy', false, undefined, null, null],
      ['get', '/auth/2fa/status', false, undefined, null, null],
      ['delete', '/reports/x', true, undefined, 'o1', null],
    ] as const)('%s %s (all outlets: %s, own outlet: %s)', async (method, path, viewAll, own, header, query) => {
      storeSession(owner, o1, viewAll);
      const ids: Record<string, string> = { o1, o2 };
      const params = own ? { outlet_id: ids[own] } : undefined;
      const request = method === 'get' ? api.get(path, params) : method === 'post' ? api.post(path, {}) : api.del(path);
      const result = await sent(request);
      expect(result.header).toBe(header && ids[header]);
      expect(result.query).toBe(query && ids[query]);
    });

    it('the caller’s own outlet decides what the server answers', async () => {
      storeSession(owner, o1);
      const { res } = await sent(api.get('/inventory', { outlet_id: o2, per_page: 5 }));
      const rows = (res.data as { data: { outlet_id: string }[] }).data;
      expect(rows.length).toBeGreaterThan(0);
      expect(new Set(rows.map((r) => r.outlet_id))).toEqual(new Set([o2]));
    });

    it('takes either a query or a whole request configuration', async () => {
      storeSession(owner, o1);
      const asQuery = await api.get<{ per_page: number }>('/inventory', { per_page: 3 });
      const asConfig = await api.get<{ per_page: number }>('/inventory', { params: { per_page: 2 } });
      expect([asQuery.data.per_page, asConfig.data.per_page]).toEqual([3, 2]);
    });
  });

  describe('token refresh', () => {
    let refreshed: string[];
    let offRefreshed: () => void;
    beforeEach(async () => {
      refreshed = [];
      offRefreshed = onAccessTokenRefreshed((t) => refreshed.push(t));
    });
    afterEach(() => offRefreshed());

    it('a 401 refreshes once and replays the request with the new token', async () => {
      const s = await signIn(base, 'owner');
      storeSession({ ...s, access_token: STALE }, o1);
      const res = await api.get<{ id: string }>('/users/me');
      expect(res.data.id).toBe(s.user.id);
      expect(refreshed).toHaveLength(1);
      expect(localStorage.getItem(TOKEN_KEY)).toBe(refreshed[0]);
      expect(localStorage.getItem(REFRESH_KEY)).not.toBe(s.refresh_token);
      expect(res.config.headers.Authorization).toBe(`Bearer ${refreshed[0]}`);
      expect(reloadPage).not.toHaveBeenCalled();
    });

    it('parallel 401s share one refresh and each replays', async () => {
      const s = await signIn(base, 'owner');
      storeSession({ ...s, access_token: STALE }, o1);
      const answers = await Promise.all([api.get('/users/me'), api.get('/outlets'), api.get('/inventory')]);
      expect(answers.map((a) => a.status)).toEqual([200, 200, 200]);
      expect(refreshed).toHaveLength(1);
    });

    it('a second 401 on the replay reaches the caller without another refresh', async () => {
      const s = await signIn(base, 'owner');
      storeSession({ ...s, access_token: STALE }, o1);
      // The renewed token stops being accepted before the replay goes out.
      const off = onAccessTokenRefreshed(() => localStorage.setItem(TOKEN_KEY, 'revoked-meanwhile'));
      const error = (await api.get('/users/me').catch((e: unknown) => e)) as AxiosError;
      off();
      expect(error.response?.status).toBe(401);
      expect(refreshed).toHaveLength(1);
      expect(reloadPage).not.toHaveBeenCalled();
    });

    it.each([
      ['a refused refresh token', 'not-a-refresh-token'],
      ['no refresh token at all', null],
    ])('%s signs out: five keys go, the view flag stays, the window reloads', async (_name, refresh) => {
      storeSession({ ...owner, access_token: STALE }, o1, true);
      if (refresh === null) localStorage.removeItem(REFRESH_KEY);
      else localStorage.setItem(REFRESH_KEY, refresh);
      const error = (await api.get('/users/me').catch((e: unknown) => e)) as AxiosError;
      expect(error.response?.status).toBe(401);
      for (const key of [TOKEN_KEY, REFRESH_KEY, ORG_ID_KEY, USER_KEY, OUTLET_KEY]) {
        expect(localStorage.getItem(key)).toBeNull();
      }
      expect(localStorage.getItem(VIEW_ALL_KEY)).toBe('1');
      expect(reloadPage).toHaveBeenCalledTimes(1);
    });

    it.each([
      ['get', '/auth/2fa/status'],
      ['post', '/auth/logout'],
      ['post', '/auth/refresh'],
    ] as const)('a 401 on %s %s neither refreshes nor signs out', async (method, path) => {
      const s = await signIn(base, 'owner');
      storeSession({ ...s, access_token: STALE }, o1);
      const request = method === 'get' ? api.get(path) : api.post(path, { refresh_token: 'wrong' });
      const error = (await request.catch((e: unknown) => e)) as AxiosError;
      expect(error.response?.status).toBe(401);
      expect(refreshed).toEqual([]);
      expect(localStorage.getItem(REFRESH_KEY)).toBe(s.refresh_token);
      expect(reloadPage).not.toHaveBeenCalled();
    });

    it('a wrong second-factor code leaves the sign-in step open', async () => {
      const error = (await api
        .post('/auth/2fa/verify', { pending_token: 'no-such-login', code: '000000' })
        .catch((e: unknown) => e)) as AxiosError<{ error: string }>;
      expect(error.response?.status).not.toBe(401);
      expect(error.response?.data.error).toBeTruthy();
      expect(reloadPage).not.toHaveBeenCalled();
    });

    it('a refresh that gets no answer keeps the session for later', async () => {
      const s = await signIn(base, 'owner');
      storeSession({ ...s, access_token: STALE }, o1);
      setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
      await expect(refreshAccessToken()).rejects.toThrow();
      expect(localStorage.getItem(REFRESH_KEY)).toBe(s.refresh_token);
      expect(localStorage.getItem(TOKEN_KEY)).toBe(STALE);
      expect(reloadPage).not.toHaveBeenCalled();
    });

    it('a refresh that lands after signing out does not bring the session back', async () => {
      const s = await signIn(base, 'owner');
      storeSession({ ...s, access_token: STALE }, o1);
      const pending = refreshAccessToken();
      localStorage.clear(); // signed out while the refresh was on the way
      await expect(pending).rejects.toThrow();
      expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
      expect(refreshed).toEqual([]);
    });
  });

  describe('error log', () => {
    it('records failed requests but not 401s or cancellations', async () => {
      storeSession(owner, o1);
      const before = getRecentErrors().length;
      await api.get('/no-such-family').catch(() => {});
      const notFound = getRecentErrors().at(-1);
      expect(notFound).toMatchObject({ kind: 'api', url: '/no-such-family', status: 404 });
      expect(notFound?.message).toBeTruthy();

      localStorage.setItem(TOKEN_KEY, STALE);
      localStorage.removeItem(REFRESH_KEY);
      await api.get('/users/me').catch(() => {});
      const controller = new AbortController();
      controller.abort();
      await api.get('/outlets', { signal: controller.signal }).catch(() => {});
      expect(getRecentErrors().at(-1)).toEqual(notFound);

      setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
      await api.get('/outlets').catch(() => {});
      const offline = getRecentErrors().at(-1);
      expect(offline).toMatchObject({ kind: 'api', url: '/outlets' });
      expect(offline && 'status' in offline).toBe(false);
      expect(getRecentErrors().length).toBe(Math.min(8, before + 2));
    });
  });

  describe('downloads and addresses', () => {
    it.each([
      ['attachment; filename="laporan.csv"', 'laporan.csv'],
      ["attachment; filename*=UTF-8''laporan.csv", 'laporan.csv'],
      ["attachment; FILENAME*=utf-8''laporan%20mei.csv", 'laporan mei.csv'],
      ['attachment; filename=stok.xlsx; size=10', 'stok.xlsx'],
      ['attachment; filename="../../.bashrc"', '.bashrc'],
      ['attachment; filename="..\\\\evil.exe"', 'evil.exe'],
      ['attachment; filename=".."', undefined],
      ['inline', undefined],
    ])('content-disposition %s names %s', async (header, name) => {
      const { fileNameFromDisposition } = await import('./content_disposition');
      expect(fileNameFromDisposition(header)).toBe(name);
    });

    it('getFile and getBlob hand back the body as a blob', async () => {
      storeSession(owner, o1);
      const file = await api.getFile('/changelog');
      expect(file.filename).toBeUndefined();
      expect(JSON.parse(await file.blob.text())).toBeTypeOf('object');
      const blob = await api.getBlob('/outlets');
      expect(JSON.parse(await blob.text()).data.length).toBeGreaterThan(0);
    });

    it('imageUrl leaves absolute addresses alone and roots the rest', () => {
      expect(imageUrl('')).toBe('');
      expect(imageUrl(null)).toBe('');
      expect(imageUrl('https://cdn.example/p.png')).toBe('https://cdn.example/p.png');
      expect(imageUrl('http://other/p.png')).toBe('http://other/p.png');
      expect(imageUrl('/uploads/p.png')).toBe(`${SERVER_URL}/uploads/p.png`);
      expect(api.SERVER_URL).toBe(SERVER_URL);
    });

    it.each([
      [
        'http://localhost:8080/api/v1',
        'http://localhost:8080',
        'http://localhost:8080',
        'ws://localhost:8080/api/v1/ws',
      ],
      [
        'https://cloud.example/api/v1/',
        'https://cloud.example',
        'https://cloud.example/',
        'wss://cloud.example/api/v1/ws',
      ],
    ])('%s derives its root, file root and realtime address', async (from, root, fileRoot, ws) => {
      setApiBaseUrl(from);
      const m = await import('./base_url');
      expect([m.API_BASE_URL, m.SERVER_ROOT, m.SERVER_URL, m.WS_URL]).toEqual([from, root, fileRoot, ws]);
      expect(API_BASE_URL).toBe(from); // live for every importer
    });
  });
});
