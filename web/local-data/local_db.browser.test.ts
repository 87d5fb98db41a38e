import { describe, expect, it } from 'vitest';
import { LocalDb } from './local_db';
import { LocalReads } from './local_reads';

// No host globals in this file: the page opened in a plain browser.
describe('LocalDb outside the desktop host', () => {
  it('answers harmless empty results without a store', async () => {
    expect(LocalDb.inDesktopHost).toBe(false);
    await expect(LocalDb.init()).resolves.toBeUndefined();
    expect(await LocalDb.query('SELECT * FROM products')).toEqual([]);
    expect(await LocalDb.execute('DELETE FROM products')).toBe(0);
    expect(await LocalDb.queryOne('SELECT 1')).toBeNull();
    expect(await LocalDb.scalar('SELECT 1')).toBeNull();
    await expect(LocalDb.batch([['DELETE FROM products', []]])).resolves.toBeUndefined();
    await expect(LocalDb.tx([['DELETE FROM products', []]])).resolves.toBeUndefined();
    expect(await LocalReads.getProducts('o1')).toEqual([]);
    expect(await LocalReads.getTransaction('t1')).toBeNull();
  });
});
