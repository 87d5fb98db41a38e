// The back office's catalogue reaching a cashier device: seeding takes every page of the
// outlet's own prices into the real local store, and what the pages change arrives at the
// device's next pull, deletes included.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { useConnectivityStore } from '../cloud/connectivity';
import { initDeviceClock, LocalReads, pullChanges, runSeeding, useSyncStore } from '../local-data';
import { type LocalStore, openLocalStore } from '../test/bridge';
import { outletIds } from '../test/helpers';
import { useOwnServer } from '../test/own_server';
import { adjustStock, createProduct, deleteProduct, listProducts, type Product } from './catalogue_api';

// A server of its own: this file deletes demo products.
const own = useOwnServer();
let store: LocalStore;
let outlet = '';

async function serverProduct(name: string): Promise<Product> {
  const found = (await listProducts(1, name)).data.find((p) => p.name === name);
  if (!found) throw new Error(`no product ${name} on the server`);
  return found;
}

async function localProduct(name: string) {
  return (await LocalReads.getProducts(outlet)).find((p) => p.name === name);
}

beforeAll(async () => {
  // The second outlet: it has an outlet price, and more rows than one page.
  outlet = (await outletIds(own.server.apiBaseUrl, own.owner.access_token))[1];
  own.signInAs(own.owner, outlet);
  useConnectivityStore.setState({ isOnline: true, serverReachable: true, isConnected: true });
  store = await openLocalStore();
  await initDeviceClock();
  await runSeeding();
  const device = await store.invokeRaw(
    'db_query',
    JSON.stringify({ sql: "SELECT value FROM device_info WHERE key = 'device_id'", params: [] }),
  );
  useSyncStore.setState({ deviceId: (JSON.parse(device) as { value: string }[])[0].value, status: 'idle' });
}, 60_000);

afterAll(async () => {
  await store?.stop();
});

describe('the catalogue on a seeded device', () => {
  it("holds every page of the outlet's own prices", async () => {
    const first = await own.call<{ total: number; total_pages: number }>(`/outlets/${outlet}/products`);
    expect(first.total_pages).toBeGreaterThan(1);
    const variants = (await LocalReads.getProducts(outlet)).flatMap((p) => p.variants);
    // A variant with a row at the outlet says so; one without has no outlet availability.
    expect(variants.filter((v) => v.outlet_available !== null)).toHaveLength(first.total);
    const large = (await localProduct('Americano'))?.variants.find((v) => v.variant_name === 'Large');
    expect(large?.outlet_price).toBe(26_000);
  });

  it('takes a product made and stock adjusted on the back office at its next pull', async () => {
    const name = 'Pisang Goreng Sinkron';
    await createProduct({ name, price: 8_000, cost: 3_000, sku: 'PG-1' });
    const made = await serverProduct(name);
    const variant = made.variants![0].id;
    await adjustStock({ variant_id: variant, outlet_id: outlet, quantity: 12, movement_type: 'purchase' });
    expect(await localProduct(name)).toBeUndefined();

    await pullChanges();
    const local = await localProduct(name);
    expect(local?.variants.map((v) => [v.id, v.price, v.cost, v.sku])).toEqual([[variant, 8_000, 3_000, 'PG-1']]);
    expect((await LocalReads.getInventoryMap(outlet))[variant]).toBe(12);
  });

  it('drops a product deleted for good, with its variants and the outlet prices seeded for them', async () => {
    const americano = await serverProduct('Americano');
    const variantIds = americano.variants!.map((v) => v.id);
    await deleteProduct(americano.id, true);
    await pullChanges();
    expect(await localProduct('Americano')).toBeUndefined();
    const left = await store.invokeRaw(
      'db_query',
      JSON.stringify({
        sql: `SELECT (SELECT COUNT(*) FROM products WHERE id = ?) AS products,
                     (SELECT COUNT(*) FROM product_variants WHERE product_id = ?) AS variants,
                     (SELECT COUNT(*) FROM inventory_items WHERE variant_id IN (?, ?)) AS stock`,
        params: [americano.id, americano.id, ...variantIds],
      }),
    );
    expect(JSON.parse(left)).toEqual([{ products: 0, variants: 0, stock: 0 }]);
  });
});
