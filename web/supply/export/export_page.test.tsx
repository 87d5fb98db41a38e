// The supply-chain export page over a seeded stand-in of the cloud service (600 rows a list,
// answered up to the 500 a page the service allows): each workbook is read back. The single
// exports take 500 rows, the all-in-one 100; a failing supplier list fails its own export with
// the request's message and only leaves its sheet out of the all-in-one; of two items of one
// name the later one's logs go out; one export runs at a time.
import type ExcelJS from 'exceljs';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { catchDownloads } from '../../test/downloads';
import { ExportDataPage } from './export_page';

const served = vi.hoisted(() => ({
  lists: {} as Record<string, Record<string, unknown>[]>,
  logs: {} as Record<string, Record<string, unknown>[]>,
  failing: new Set<string>(),
  asked: [] as { path: string; per_page?: unknown }[],
  hold: null as Promise<void> | null,
}));

vi.mock('../../cloud/api', () => ({
  api: {
    async get(path: string, params?: { per_page?: number }) {
      served.asked.push({ path, per_page: params?.per_page });
      if (served.hold) await served.hold;
      if (served.failing.has(path)) throw new Error('Request failed with status code 503');
      const logs = /^\/equipment\/(.+)\/maintenance$/.exec(path);
      if (logs) return { data: served.logs[decodeURIComponent(logs[1])] ?? [] };
      const rows = served.lists[path] ?? [];
      if (path === '/recipes') return { data: rows };
      const perPage = Math.min(Number(params?.per_page ?? 20), 500);
      return { data: { data: rows.slice(0, perPage), total: rows.length } };
    },
  },
}));

const many = (n: number, row: (i: number) => Record<string, unknown>) => Array.from({ length: n }, (_, i) => row(i));

beforeEach(() => {
  served.failing.clear();
  served.asked = [];
  served.hold = null;
  served.logs = { 'eq-0': [{ maintenance_type: 'routine', description: 'Servis awal', cost: 50000 }] };
  served.lists = {
    '/suppliers': many(600, (i) => ({ id: `s-${i}`, name: `Supplier ${i}`, payment_terms: 'cod' })),
    '/ingredients': many(600, (i) => ({ id: `i-${i}`, name: `Bahan ${i}`, current_stock: i, cost_per_unit: 100 })),
    '/ingredient-movements': many(3, (i) => ({ ingredient_name: `Bahan ${i}`, movement_type: 'in', quantity: 1 })),
    '/recipes': [
      { product_name: 'Kopi Susu', ingredient_name: 'Susu', quantity: 150, unit: 'ml', line_cost: 3000 },
      { product_name: 'Kopi Susu', ingredient_name: 'Espresso', quantity: 18, unit: 'g', line_cost: 4500 },
    ],
    '/purchase-orders': many(600, (i) => ({ id: `po-${i}`, po_number: `PO-${i}`, status: 'draft', total: 1000 })),
    '/supplies': many(600, (i) => ({ id: `sp-${i}`, name: `Perlengkapan ${i}`, category: 'office' })),
    '/equipment': many(600, (i) => ({ id: `eq-${i}`, name: `Peralatan ${i}`, category: 'kitchen', condition: 'good' })),
  };
});

const downloads = catchDownloads();
afterEach(cleanup);

/** The count in each sheet's closing note ("n data — Quilby"), by sheet name. */
function counts(wb: ExcelJS.Workbook): Record<string, number> {
  const out: Record<string, number> = {};
  wb.eachSheet((ws) => {
    ws.eachRow((row) => {
      const m = /^(\d+) data — Quilby$/.exec(String(row.getCell(1).value ?? ''));
      if (m) out[ws.name] = Number(m[1]);
    });
  });
  return out;
}

const button = (id: string) => document.querySelector<HTMLButtonElement>(`[data-export="${id}"]`)!;

async function exportWith(id: string, status = 'Excel berhasil diekspor') {
  cleanup();
  render(<ExportDataPage />);
  fireEvent.click(button(id));
  await waitFor(() => expect(screen.getByTestId('export-status').textContent).toBe(status), { timeout: 10_000 });
}

describe('the supply-chain export page', () => {
  it('writes each single export with up to 500 rows of its list', async () => {
    const expected: [string, Record<string, number>][] = [
      ['suppliers', { Supplier: 500 }],
      ['ingredients', { 'Bahan Baku': 500, 'Riwayat Stok': 3 }],
      ['recipes', { 'Resep (BOM)': 2 }],
      ['po', { 'Purchase Orders': 500 }],
      ['supplies', { Perlengkapan: 500 }],
      ['equipment', { Peralatan: 500, 'Log Perawatan': 1 }],
    ];
    for (const [id, sheets] of expected) {
      await exportWith(id);
      expect(counts((await downloads.lastWorkbook()).wb), id).toEqual(sheets);
    }
    // The equipment export read each item's logs, one request per item.
    expect(served.asked.filter((a) => a.path.endsWith('/maintenance'))).toHaveLength(500);
  });

  it('writes the all-in-one workbook with 100 rows of each list', async () => {
    await exportWith('all');
    const { name, wb } = await downloads.lastWorkbook();
    expect(name).toMatch(/^SupplyChain_\d{4}-\d{2}-\d{2}\.xlsx$/);
    expect(counts(wb)).toEqual({
      Supplier: 100,
      'Bahan Baku': 100,
      'Purchase Order': 100,
      Perlengkapan: 100,
      Peralatan: 100,
    });
  });

  it('fails the supplier export with the request’s message, and leaves only that sheet out of the all-in-one', async () => {
    served.failing.add('/suppliers');
    await exportWith('suppliers', 'Error: Request failed with status code 503');
    expect(downloads.list()).toHaveLength(0);
    expect(screen.getByTestId('export-status').querySelector('[data-icon="warning"]')).not.toBeNull();

    await exportWith('all');
    const sheets = (await downloads.lastWorkbook()).wb.worksheets.map((ws) => ws.name);
    expect(sheets).toEqual(['Bahan Baku', 'Purchase Order', 'Perlengkapan', 'Peralatan']);
  });

  it('exports the logs of the later of two items of one name under that name', async () => {
    served.lists['/equipment'] = [
      { id: 'k-1', name: 'Kompor', category: 'kitchen', condition: 'good' },
      { id: 'k-2', name: 'Kompor', category: 'kitchen', condition: 'fair' },
    ];
    served.logs = {
      'k-1': [{ description: 'Log kompor pertama' }],
      'k-2': [{ description: 'Log kompor kedua' }, { description: 'Log kompor kedua lagi' }],
    };
    await exportWith('equipment');
    const logs = (await downloads.lastWorkbook()).wb.getWorksheet('Log Perawatan')!;
    const descriptions: unknown[] = [];
    logs.eachRow((row, n) => n > 4 && row.getCell(3).value && descriptions.push(row.getCell(3).value));
    expect(descriptions).toEqual(['Log kompor kedua', 'Log kompor kedua lagi']);
  });

  it('runs one export at a time, its spinner in place of its icon', async () => {
    let release!: () => void;
    served.hold = new Promise((r) => (release = r));
    render(<ExportDataPage />);
    fireEvent.click(button('supplies'));
    expect(screen.getByTestId('export-status').textContent).toBe('Mengekspor data...');
    for (const b of screen.getAllByRole('button')) expect(b).toHaveProperty('disabled', true);
    expect(screen.getAllByTestId('export-spinner')).toHaveLength(1);
    release();
    await waitFor(() => expect(screen.getByTestId('export-status').textContent).toBe('Excel berhasil diekspor'));
    for (const b of screen.getAllByRole('button')) expect(b).toHaveProperty('disabled', false);
  });
});
