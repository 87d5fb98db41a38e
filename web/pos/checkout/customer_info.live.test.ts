// The shop's static QRIS image against the real server, and from the device's copy offline.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SERVER_URL, setApiBaseUrl } from '../../cloud/base_url';
import { OUTLET_KEY, ORG_ID_KEY, TOKEN_KEY } from '../../cloud/session_keys';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { freePort, outletIds, signIn, testServer } from '../../test/helpers';
import { loadStaticQris } from './customer_info';

let store: LocalStore;
let pusat = '';
let utara = '';

beforeAll(async () => {
  const { apiBaseUrl } = testServer();
  const owner = await signIn(apiBaseUrl, 'owner');
  [pusat, utara] = await outletIds(apiBaseUrl, owner.access_token);
  localStorage.setItem(TOKEN_KEY, owner.access_token);
  localStorage.setItem(ORG_ID_KEY, owner.user.org_id);
  localStorage.setItem(OUTLET_KEY, pusat);
  store = await openLocalStore();
});

afterAll(async () => {
  localStorage.clear();
  setApiBaseUrl(testServer().apiBaseUrl);
  await store.stop();
});

describe('the static QRIS image', () => {
  it('is an address under the service root that answers the image, online and from the copy offline', async () => {
    const url = await loadStaticQris(pusat);
    expect(url).toBe(`${SERVER_URL}/uploads/qris/${pusat}`);
    const res = await fetch(url!);
    expect(res.status).toBe(200);
    expect(res.headers.get('content-type')).toMatch(/^image\/svg\+xml/);

    setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
    expect(await loadStaticQris(pusat)).toBe(`${SERVER_URL}/uploads/qris/${pusat}`);
  });

  it('is none for an outlet without one', async () => {
    setApiBaseUrl(testServer().apiBaseUrl);
    expect(await loadStaticQris(utara)).toBeNull();
  });
});
