// The saved cart against the real local store, across a restart of the store.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import toast from 'react-hot-toast';
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../cloud/auth_store';
import { useCartStore } from '../../shared/cart_store';
import type { User } from '../../cloud/entities';
import { type LocalStore, openLocalStore } from '../../test/bridge';
import { until } from '../../test/helpers';
import { DRAFT_SAVE_DELAY_MS, restoreDraftCart, startDraftAutosave, stopDraftAutosave } from './draft_cart';
import { LocalDb } from '../../local-data/local_db';
import { insertRows } from '../../test/local_rows';
import { writeLocalSale } from '../writers/sale_writer';

const kopi = {
  variantId: 'v-kopi',
  productId: 'p-kopi',
  categoryId: null,
  name: 'Kopi',
  variantName: '',
  price: 15000,
};
const teh = {
  variantId: 'v-teh',
  productId: 'p-teh',
  categoryId: null,
  name: 'Teh',
  variantName: 'Besar',
  price: 8000,
};

const signInAs = (userId: string, outletId: string) =>
  useAuthStore.setState({ user: { id: userId } as User, outletId });
const savedRow = () => LocalDb.queryOne('SELECT cart_json FROM draft_carts WHERE id = ?', ['cart_u1_o1']);

const dataHome = mkdtempSync(path.join(tmpdir(), 'quilby-draft-'));
let store: LocalStore;

beforeEach(async () => {
  store = await openLocalStore({ dataHome });
  useCartStore.getState().clear();
  signInAs('u1', 'o1');
});

afterEach(async () => {
  stopDraftAutosave();
  vi.useRealTimers();
  await store.stop();
});

afterAll(() => rmSync(dataHome, { recursive: true, force: true }));

describe('DraftCartAutosave', () => {
  it('writes a burst of changes once, survives a restart and is restored into an empty cart', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    startDraftAutosave();
    startDraftAutosave(); // a second start must not save twice
    const cart = useCartStore.getState();
    cart.addItem(kopi);
    cart.addItem(kopi);
    cart.addItem(teh);
    cart.setNotes('tanpa gula');
    const before = store.calls;
    vi.advanceTimersByTime(DRAFT_SAVE_DELAY_MS);
    await until(() => store.calls > before, 'the save');
    expect(store.calls - before).toBe(1);
    vi.useRealTimers();
    await vi.waitFor(async () => expect(await savedRow()).not.toBeNull());
    stopDraftAutosave();

    // A new process on the same data folder, as after a crash.
    await store.stop();
    store = await openLocalStore({ dataHome });
    useCartStore.getState().clear();
    const shown = vi.spyOn(toast, 'success');
    expect(await restoreDraftCart()).toBe(true);
    const restored = useCartStore.getState();
    expect(restored.items).toEqual([
      { ...kopi, qty: 2 },
      { ...teh, qty: 1 },
    ]);
    expect([restored.notes, restored.orderType, restored.customerId]).toEqual(['tanpa gula', 'dine_in', null]);
    expect(shown).toHaveBeenCalledWith('Keranjang sebelumnya dipulihkan', { duration: 3000 });
    shown.mockRestore();

    // Not restored over a cart that already has items.
    useCartStore.setState({ items: [{ ...teh, qty: 5 }] });
    expect(await restoreDraftCart()).toBe(false);
    expect(useCartStore.getState().items).toEqual([{ ...teh, qty: 5 }]);
  });

  it('deletes the row for an emptied cart, and keeps it while the cart continues a kitchen order', async () => {
    startDraftAutosave();
    useCartStore.getState().addItem(kopi);
    await vi.waitFor(async () => expect(await savedRow()).not.toBeNull());

    useCartStore.getState().setDraftTxnId('kitchen-1');
    useCartStore.getState().removeItem('v-kopi');
    await vi.waitFor(async () =>
      expect(((await savedRow())?.cart_json as { items: unknown[] } | undefined)?.items).toEqual([]),
    );

    useCartStore.getState().setDraftTxnId(null);
    await vi.waitFor(async () => expect(await savedRow()).toBeNull());
  });

  it('is not written back by a save that was pending when the sale completed', async () => {
    await insertRows('draft_carts', [{ id: 'cart_u1_o1', cart_json: '{"items":[]}' }]);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    startDraftAutosave();
    useCartStore.getState().addItem(kopi);
    const { items } = useCartStore.getState();
    await writeLocalSale({
      orgId: 'org',
      outletId: 'o1',
      userId: 'u1',
      customerId: null,
      orderType: 'takeaway',
      items,
      subtotal: 15000,
      discountAmount: 0,
      taxAmount: 0,
      total: 15000,
    });
    const before = store.calls;
    vi.advanceTimersByTime(DRAFT_SAVE_DELAY_MS * 2); // below the push delay
    vi.useRealTimers();
    expect(store.calls).toBe(before);
    expect(await savedRow()).toBeNull();
  });

  it('restores only the signed-in user and outlet, and drops a row that does not parse', async () => {
    await insertRows('draft_carts', [
      { id: 'cart_u2_o1', cart_json: JSON.stringify({ items: [{ ...kopi, qty: 1 }] }) },
      { id: 'cart_u1_o2', cart_json: JSON.stringify({ items: [] }) },
      { id: 'cart_u1_o1', cart_json: 'not json' },
    ]);
    expect(await restoreDraftCart()).toBe(false);
    expect(await savedRow()).toBeNull();
    signInAs('u1', 'o2');
    expect(await restoreDraftCart()).toBe(false); // saved, but empty
    expect(useCartStore.getState().items).toEqual([]);
    expect((await LocalDb.query('SELECT id FROM draft_carts ORDER BY id')).map((r) => r.id)).toEqual([
      'cart_u1_o2',
      'cart_u2_o1',
    ]);
  });
});
