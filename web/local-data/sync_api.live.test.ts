import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../cloud/base_url';
import { ORG_ID_KEY, TOKEN_KEY } from '../cloud/session_keys';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { freePort, signIn, testServer } from '../test/helpers';
import { registerDevice } from './data_seeder';
import { LocalDb } from './local_db';
import { errorText, listOf, statusOf, syncGet, syncPost } from './sync_api';

describe('exact requests to the real server', () => {
  let base: string;
  beforeAll(async () => {
    base = testServer().apiBaseUrl;
    const owner = await signIn(base, 'owner');
    localStorage.setItem(TOKEN_KEY, owner.access_token);
    localStorage.setItem(ORG_ID_KEY, owner.user.org_id);
  });

  it('reads answers with the exact codec and hands the service error text on', async () => {
    const outlets = listOf((await syncGet('/outlets')).data);
    expect(outlets?.length).toBeGreaterThan(0);
    const failure: unknown = await syncPost('/no-such-route', { hlc_timestamp: 2n ** 60n + 1n }).catch(
      (e: unknown) => e,
    );
    expect(statusOf(failure)).toBe(404);
    expect(errorText(failure, 'x')).not.toBe('x');
  });
});

describe('device registration without a server', () => {
  let store: LocalStore;
  beforeAll(async () => {
    store = await openLocalStore();
    setApiBaseUrl(`http://127.0.0.1:${await freePort()}/api/v1`);
  });
  afterEach(async () => {
    await LocalDb.execute('DELETE FROM device_info');
  });
  afterAll(async () => {
    setApiBaseUrl(testServer().apiBaseUrl);
    await store.stop();
  });

  it('keeps working with the stored id when the server cannot be reached', async () => {
    await LocalDb.execute("INSERT INTO device_info (key, value) VALUES ('device_id', 'dev-offline')");
    expect(await registerDevice()).toBe('dev-offline');
    expect(await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'")).toBe('dev-offline');
  });

  it('rejects a first registration that cannot reach the server, storing nothing', async () => {
    await expect(registerDevice()).rejects.toThrow(/^Registrasi perangkat gagal: \S/);
    expect(await LocalDb.scalar('SELECT COUNT(*) FROM device_info')).toBe(0);
  });
});
