// The import page against its own server and a seeded device on the real store: a file over
// 2,000 rows never leaves the page; the dry run writes nothing and the real run counts the same;
// what it makes reaches the device; the template and the error report go out through the host;
// the products page's own CSV comes back unchanged.
import ExcelJS from 'exceljs';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Toaster } from 'react-hot-toast';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { api } from '../../cloud/api';
import { useAuthStore } from '../../cloud/auth_store';
import { useConnectivityStore } from '../../cloud/connectivity';
import { initDeviceClock, LocalReads, pullChanges, runSeeding, useSyncStore } from '../../local-data';
import { buildCsv } from '../../shared/files/csv';
import { installHost, type LocalStore, openLocalStore } from '../../test/bridge';
import { outletIds } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import type { Product } from '../catalogue_api';
import { PRODUCT_CSV_HEADERS, productCsvRows } from '../product_rules';
import { ImportDataPage } from './import_page';

const own = useOwnServer();
let store: LocalStore;
let outlet = '';
let saved: { path: string; bytes: Uint8Array }[] = [];

const csvFile = (text: string, name = 'impor.csv') => new File([new TextEncoder().encode(text)], name);

function openPage() {
  render(
    <>
      <ImportDataPage />
      <Toaster />
    </>,
  );
}

async function upload(file: File) {
  fireEvent.change(screen.getByLabelText('File impor'), { target: { files: [file] } });
  await screen.findByText(file.name);
  await screen.findByText(/baris terbaca|baris — maks/);
}

const serverProducts = async () => (await own.call<{ data: Product[] }>('/products?per_page=500')).data;

beforeAll(async () => {
  outlet = (await outletIds(own.server.apiBaseUrl, own.owner.access_token))[0];
  own.signInAs(own.owner, outlet);
  useAuthStore.setState({ outlets: [{ id: outlet, name: 'Kopi Senja Pusat' }] });
  useConnectivityStore.setState({ isOnline: true, serverReachable: true, isConnected: true });
  store = await openLocalStore();
  // The host saves what the page hands it; everything else reaches the real store.
  installHost(async (cmd, argsJson) => {
    const args = JSON.parse(argsJson) as { options?: { defaultPath?: string }; path?: string; contents?: number[] };
    if (cmd === 'plugin:dialog|save') return JSON.stringify(`/home/kasir/Downloads/${args.options?.defaultPath}`);
    if (cmd === 'plugin:fs|write_file') {
      saved.push({ path: args.path!, bytes: new Uint8Array(args.contents!) });
      return 'null';
    }
    return store.invokeRaw(cmd, argsJson);
  });
  await initDeviceClock();
  await runSeeding();
  const device = await store.invokeRaw(
    'db_query',
    JSON.stringify({ sql: "SELECT value FROM device_info WHERE key = 'device_id'", params: [] }),
  );
  useSyncStore.setState({ deviceId: (JSON.parse(device) as { value: string }[])[0].value, status: 'idle' });
}, 60_000);

afterEach(() => {
  saved = [];
  vi.restoreAllMocks();
});

afterAll(async () => {
  await store?.stop();
});

describe('the import page', () => {
  it('refuses a file of 2,001 rows before any request, its count in red', async () => {
    const post = vi.spyOn(api, 'post');
    openPage();
    const lines = Array.from({ length: 2001 }, (_, i) => `Produk ${i},1000`);
    await upload(csvFile(['Nama Produk,Harga Jual', ...lines].join('\n'), 'besar.csv'));
    const count = screen.getByText('2001 baris — maks 2000/impor, pecah dulu');
    expect(count.className).toContain('text-red');
    fireEvent.click(screen.getByRole('button', { name: 'Validasi (uji coba)' }));
    await screen.findByText('Maksimum 2000 baris per impor — pecah file jadi beberapa bagian.');
    fireEvent.click(screen.getByRole('button', { name: 'Impor 2001 baris' }));
    expect(post).not.toHaveBeenCalled();
  });

  it('writes nothing in the dry run, counts the same in the real run, and reaches the device', async () => {
    openPage();
    await upload(
      csvFile(
        [
          'Nama Produk *,Harga Jual *,SKU,Kategori',
          'Klepon Impor,12000,KLP-1,Jajanan',
          'Onde Impor,"9.000,00",,Jajanan',
          ',5000,,',
          'Lemper Impor,7000,,Jajanan',
        ].join('\n'),
      ),
    );
    expect(screen.getByText('4 baris terbaca')).toBeTruthy();
    expect((screen.getByLabelText('Nama Produk') as HTMLSelectElement).value).toBe('Nama Produk');
    expect((screen.getByLabelText('Harga Jual') as HTMLSelectElement).value).toBe('Harga Jual');

    fireEvent.click(screen.getByRole('button', { name: 'Validasi (uji coba)' }));
    let panel = await screen.findByTestId('import-result');
    expect(panel.textContent).toContain('Hasil uji coba (belum disimpan)');
    expect(panel.textContent).toContain('2 baris bermasalah');
    const dry = panel.textContent;
    expect((await serverProducts()).some((p) => p.name === 'Klepon Impor')).toBe(false);

    fireEvent.click(within(panel).getByRole('button', { name: /Unduh laporan error/ }));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0].path).toBe('/home/kasir/Downloads/error-import-products.csv');
    const report = new TextDecoder().decode(saved[0].bytes);
    expect(report.split('\n')).toEqual([
      'baris,nama,pesan',
      '2,"Onde Impor","Harga Jual bukan angka: 9.000,00"',
      '3,"","Nama Produk wajib diisi"',
    ]);

    fireEvent.click(screen.getByRole('button', { name: 'Impor 4 baris' }));
    await screen.findByText('Impor selesai — 2 baru, 0 diperbarui');
    panel = screen.getByTestId('import-result');
    expect(panel.textContent).toContain('Impor selesai & tersimpan');
    expect(panel.textContent?.replace('Impor selesai & tersimpan', '')).toBe(
      dry?.replace('Hasil uji coba (belum disimpan)', ''),
    );
    const klepon = (await serverProducts()).find((p) => p.name === 'Klepon Impor');
    expect(klepon?.category_name).toBe('Jajanan');

    await pullChanges();
    const local = (await LocalReads.getProducts(outlet)).find((p) => p.name === 'Klepon Impor');
    expect(local?.variants.map((v) => [v.price, v.sku])).toEqual([[12000, 'KLP-1']]);
    expect((await LocalReads.getCategories()).some((c) => c.name === 'Jajanan')).toBe(true);
  });

  it('brings customers in by phone or name and they reach the device', async () => {
    openPage();
    fireEvent.click(screen.getByRole('radio', { name: /Pelanggan/ }));
    expect(screen.queryByText('Outlet untuk stok awal (opsional)')).toBeNull();
    await upload(
      csvFile('Nama,No. WhatsApp/HP,Gender (L/P)\nBu Ratna Impor,081200001111,P\nAndi Saputra,081234560001,L'),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Impor 2 baris' }));
    await screen.findByText('Impor selesai — 1 baru, 1 diperbarui');
    await pullChanges();
    const local = await LocalReads.getCustomers('Ratna');
    expect(local.map((c) => [c.name, c.phone, c.gender])).toEqual([['Bu Ratna Impor', '081200001111', 'female']]);
  });

  it('needs an outlet for suppliers and saves the template through the host', async () => {
    openPage();
    fireEvent.click(screen.getByRole('radio', { name: /Supplier/ }));
    fireEvent.click(screen.getByRole('button', { name: /Unduh Template/ }));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0].path).toBe('/home/kasir/Downloads/template-import-suppliers.xlsx');
    const wb = new ExcelJS.Workbook();
    await wb.xlsx.load(saved[0].bytes.buffer as ArrayBuffer);
    const ws = wb.getWorksheet('Supplier')!;
    expect(ws.getRow(1).getCell(1).value).toBe('Nama Supplier *');
    expect(ws.getRow(1).getCell(2).value).toBe('Kategori');
    expect(ws.getRow(1).getCell(1).font?.bold).toBe(true);
    expect(ws.getRow(2).getCell(7).value).toBe('Bekasi');
    expect(ws.getColumn(8).width).toBe(20);

    // The template read back maps itself, and the run waits for an outlet.
    await upload(new File([saved[0].bytes as Uint8Array<ArrayBuffer>], 'template-import-suppliers.xlsx'));
    expect((screen.getByLabelText('Kontak (PIC)') as HTMLSelectElement).value).toBe('Kontak (PIC)');
    fireEvent.click(screen.getByRole('button', { name: 'Validasi (uji coba)' }));
    await screen.findByText('Pilih outlet tujuan');
    fireEvent.change(screen.getByLabelText('Outlet tujuan (wajib)'), { target: { value: outlet } });
    fireEvent.click(screen.getByRole('button', { name: 'Validasi (uji coba)' }));
    const panel = await screen.findByTestId('import-result');
    await within(panel).findByRole('button', { name: 'Semua valid — Impor sekarang' });
  });

  it("takes the products page's CSV export back without changing anything", async () => {
    // A name with a line feed and a quote: the export quotes it, the reader keeps it whole.
    await own.call('/products', 'POST', { name: 'Kue "Lapis"\nLegit', price: 15000, cost: 6000, sku: 'KLL-1' });
    const before = await serverProducts();
    const text = buildCsv(PRODUCT_CSV_HEADERS, productCsvRows(before));
    openPage();
    await upload(csvFile(text, 'produk_export.csv'));
    expect(screen.getByText(`${before.length} baris terbaca`)).toBeTruthy();
    // The export's cost is "HPP": the automatic mapping took "Harga" for it.
    fireEvent.change(screen.getByLabelText('Harga Modal'), { target: { value: 'HPP' } });
    fireEvent.click(screen.getByRole('button', { name: `Impor ${before.length} baris` }));
    await screen.findByText('Impor selesai — 0 baru, 0 diperbarui');
    const panel = screen.getByTestId('import-result');
    expect(panel.textContent).not.toContain('bermasalah');
    const shape = (list: Product[]) =>
      list
        .map((p) => ({
          name: p.name,
          category: p.category_name,
          barcode: p.barcode,
          variants: p.variants?.map((v) => [v.sku, v.price, v.cost]),
        }))
        .sort((a, b) => a.name.localeCompare(b.name));
    expect(shape(await serverProducts())).toEqual(shape(before));
  });
});
