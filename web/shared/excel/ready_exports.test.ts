import type ExcelJS from 'exceljs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  exportBpjsXlsx,
  exportEquipmentXlsx,
  exportIngredientsXlsx,
  exportPurchaseOrdersXlsx,
  exportRecipesXlsx,
  exportStockOpnameXlsx,
  exportSuppliersXlsx,
  exportSuppliesXlsx,
  exportSupplyChainXlsx,
  exportTransferNoteXlsx,
} from '.';
import { catchDownloads } from '../../test/downloads';

process.env.TZ = 'Asia/Jakarta';

const downloads = catchDownloads();
const lastWorkbook = downloads.lastWorkbook;

beforeEach(() => {
  // 06:00 WIB on 2 March is still 1 March in UTC, the date file names carry.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2025-03-01T23:00:00Z'));
});

afterEach(() => {
  vi.useRealTimers();
});

/** The table below the header: each data row's values, up to the first empty first cell. */
function table(ws: ExcelJS.Worksheet, header: number): unknown[][] {
  const rows: unknown[][] = [];
  for (let r = header + 1; ws.getCell(r, 1).value !== null || ws.getCell(r, 2).value !== null; r++) {
    const row = ws.getRow(r);
    rows.push(
      Array.from({ length: ws.columnCount }, (_, i) => {
        const v = row.getCell(i + 1).value;
        return v !== null && typeof v === 'object' && 'formula' in v ? `=${v.formula}` : v;
      }),
    );
  }
  return rows;
}

const headers = (ws: ExcelJS.Worksheet, row = 4) =>
  Array.from({ length: ws.columnCount }, (_, i) => ws.getRow(row).getCell(i + 1).value);

describe('ready exports', () => {
  it('suppliers: one sheet of text columns, never a totals row', async () => {
    const suppliers = [
      { name: 'CV Kopi Nusantara', contact_person: 'Budi', phone: '0812', tax_id: '01.234', notes: null },
      { name: 'UD Susu Segar', email: 'susu@segar.test', payment_terms: 'NET 30', bank_name: 'BCA' },
    ];
    expect(await exportSuppliersXlsx(suppliers)).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('Supplier_2025-03-01.xlsx');
    const ws = wb.getWorksheet('Supplier')!;
    expect(ws.getCell('A1').value).toBe('Data Supplier — Quilby');
    expect(headers(ws)).toEqual([
      'Nama Supplier',
      'Contact Person',
      'Telepon',
      'Email',
      'Alamat',
      'Termin Bayar',
      'Bank',
      'No. Rekening',
      'NPWP',
      'Catatan',
    ]);
    expect(table(ws, 4)).toEqual([
      ['CV Kopi Nusantara', 'Budi', '0812', null, null, null, null, null, '01.234', null],
      ['UD Susu Segar', null, null, 'susu@segar.test', null, 'NET 30', 'BCA', null, null, null],
    ]);
  });

  it('raw materials: totals, and the movements sheet reads the unit the movement list sends', async () => {
    const ingredients = [
      {
        name: 'Susu',
        category_name: 'Dairy',
        unit: 'liter',
        current_stock: '12.5',
        min_stock: 5,
        cost_per_unit: 18000,
      },
      { name: 'Gula', unit: 'kg', current_stock: 3, min_stock: 'x', cost_per_unit: '14000', supplier_name: 'UD' },
    ];
    const movements = [
      {
        ingredient_name: 'Susu',
        ingredient_unit: 'liter',
        movement_type: 'receive',
        quantity: 10,
        created_at: '2025-02-28T01:00:00Z',
      },
      { ingredient_name: 'Gula', unit: 'gram', ingredient_unit: 'kg', movement_type: 'use', quantity: -1, notes: 'x' },
    ];
    expect(await exportIngredientsXlsx(ingredients, movements)).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('BahanBaku_2025-03-01.xlsx');
    expect(wb.worksheets.map((w) => w.name)).toEqual(['Bahan Baku', 'Riwayat Stok']);
    expect(table(wb.getWorksheet('Bahan Baku')!, 4)).toEqual([
      ['Susu', 'Dairy', 'liter', 12.5, 5, 18000, null],
      ['Gula', null, 'kg', 3, 0, 14000, 'UD'],
      ['TOTAL', null, null, '=SUBTOTAL(9,D5:D6)', '=SUBTOTAL(9,E5:E6)', '=SUBTOTAL(9,F5:F6)', null],
    ]);
    const history = wb.getWorksheet('Riwayat Stok')!;
    expect(history.getCell('A1').value).toBe('Riwayat Pergerakan Stok');
    expect(table(history, 4)).toEqual([
      ['Susu', 'receive', 10, 'liter', null, null, '28 Feb 2025'],
      ['Gula', 'use', -1, 'gram', null, 'x', null],
    ]);

    await exportIngredientsXlsx(ingredients, []);
    expect((await lastWorkbook()).wb.worksheets.map((w) => w.name)).toEqual(['Bahan Baku']);
  });

  it('recipes: lines grouped by product in order of appearance, the cost of goods on the first line', async () => {
    const lines = [
      { product_name: 'Kopi Susu', ingredient_name: 'Kopi', quantity: 18, unit: 'gram', line_cost: 3000 },
      { product_name: 'Es Teh', ingredient_name: 'Teh', quantity: 5, unit: 'gram', cost: '500' },
      { product_name: 'Kopi Susu', ingredient_name: 'Susu', quantity: 0.15, unit: 'liter', line_cost: 2700, cost: 1 },
      { ingredient_name: null, quantity: null },
    ];
    expect(await exportRecipesXlsx(lines)).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('Resep_2025-03-01.xlsx');
    const ws = wb.getWorksheet('Resep (BOM)')!;
    expect(ws.getCell('A1').value).toBe('Resep & HPP — Quilby');
    expect(table(ws, 4)).toEqual([
      ['Kopi Susu', 'Kopi', 18, 'gram', 3000, 5700],
      [null, 'Susu', 0.15, 'liter', 2700, null],
      ['Es Teh', 'Teh', 5, 'gram', 500, 500],
      ['Unknown', '-', 0, '-', 0, 0],
      ['TOTAL', null, '=SUBTOTAL(9,C5:C8)', null, '=SUBTOTAL(9,E5:E8)', '=SUBTOTAL(9,F5:F8)'],
    ]);
  });

  it('purchase orders: status labels, item counts and the item sheet', async () => {
    const orders = [
      {
        po_number: 'PO-001',
        supplier_name: 'CV Kopi',
        status: 'approved',
        order_date: '2025-02-01',
        total: 450000,
        item_count: 9,
        items: [
          { ingredient_name: 'Kopi', quantity: 2, unit: 'kg', unit_cost: 200000, total: 400000, received_qty: 2 },
          { ingredient_name: 'Gula', quantity: 1, unit: 'kg', unit_cost: 50000, total: 50000 },
        ],
      },
      { po_number: 'PO-002', supplier_name: 'UD Susu', status: 'partial', item_count: 3 },
      { po_number: 'PO-003', status: 'cancelled' },
    ];
    expect(await exportPurchaseOrdersXlsx(orders)).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('PurchaseOrder_2025-03-01.xlsx');
    const list = wb.getWorksheet('Purchase Orders')!;
    expect(table(list, 4).map((r) => [r[0], r[2], r[3], r[6], r[7]])).toEqual([
      ['PO-001', 'Disetujui', '01 Feb 2025', 450000, 2],
      ['PO-002', 'partial', null, 0, 3],
      ['PO-003', 'Dibatalkan', null, 0, 0],
      ['TOTAL', null, null, '=SUBTOTAL(9,G5:G7)', '=SUBTOTAL(9,H5:H7)'],
    ]);
    const items = wb.getWorksheet('Detail Item PO')!;
    expect(items.getCell('A1').value).toBe('Detail Item Purchase Order');
    expect(table(items, 4)).toEqual([
      ['PO-001', 'CV Kopi', 'Kopi', 2, 'kg', 200000, 400000, 2],
      ['PO-001', 'CV Kopi', 'Gula', 1, 'kg', 50000, 50000, null],
      [
        'TOTAL',
        null,
        null,
        '=SUBTOTAL(9,D5:D6)',
        null,
        '=SUBTOTAL(9,F5:F6)',
        '=SUBTOTAL(9,G5:G6)',
        '=SUBTOTAL(9,H5:H6)',
      ],
    ]);

    await exportPurchaseOrdersXlsx([orders[1]]);
    expect((await lastWorkbook()).wb.worksheets.map((w) => w.name)).toEqual(['Purchase Orders']);
  });

  it('supplies and equipment: labels, raw values for unknown ones, and the maintenance sheet', async () => {
    await exportSuppliesXlsx([
      { name: 'Cup 12oz', category: 'packaging', unit: 'pcs', current_stock: 500, min_stock: 100, cost_per_unit: 450 },
      { name: 'Sabun', category: 'lainnya', unit: 'botol', current_stock: 2, location: 'Gudang' },
    ]);
    const supplies = await lastWorkbook();
    expect(supplies.name).toBe('Perlengkapan_2025-03-01.xlsx');
    expect(table(supplies.wb.getWorksheet('Perlengkapan')!, 4).map((r) => r.slice(0, 4))).toEqual([
      ['Cup 12oz', 'Kemasan', 'pcs', 500],
      ['Sabun', 'lainnya', 'botol', 2],
      ['TOTAL', null, null, '=SUBTOTAL(9,D5:D6)'],
    ]);

    const equipment = [
      {
        name: 'Mesin Espresso',
        category: 'kitchen',
        condition: 'needs_repair',
        purchase_cost: 25000000,
        warranty_until: '2026-01-31',
      },
    ];
    const logs = {
      'Mesin Espresso': [
        {
          maintenance_type: 'repair',
          description: 'Ganti seal',
          performed_by: 'Andi',
          cost: 350000,
          performed_at: '2025-02-10',
          supervisor_confirmed: true,
          supervisor_name: 'Sari',
        },
        { maintenance_type: 'kalibrasi ulang', description: 'Cek', performed_by: 'Andi', performed_at: '2025-02-20' },
      ],
    };
    expect(await exportEquipmentXlsx(equipment, logs)).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('Peralatan_2025-03-01.xlsx');
    const items = table(wb.getWorksheet('Peralatan')!, 4);
    expect([items[0][1], items[0][2], items[0][8], items[0][9]]).toEqual([
      'Dapur',
      'Perlu Perbaikan',
      25000000,
      '31 Jan 2026',
    ]);
    expect(table(wb.getWorksheet('Log Perawatan')!, 4)).toEqual([
      ['Mesin Espresso', 'Perbaikan', 'Ganti seal', 'Andi', null, 350000, '10 Feb 2025', null, 'Sari', 'Dikonfirmasi'],
      ['Mesin Espresso', 'kalibrasi ulang', 'Cek', 'Andi', null, 0, '20 Feb 2025', null, null, 'Menunggu Konfirmasi'],
      ['TOTAL', null, null, null, null, '=SUBTOTAL(9,F5:F6)', null, null, null, null],
    ]);

    await exportEquipmentXlsx(equipment, {});
    expect((await lastWorkbook()).wb.worksheets.map((w) => w.name)).toEqual(['Peralatan']);
  });

  it('the supply-chain workbook leaves out what failed or is empty, and writes nothing when all are', async () => {
    const answers: Record<string, unknown> = {
      '/suppliers': { data: [{ name: 'CV Kopi', contact_person: 'Budi', payment_terms: 'COD' }] },
      '/ingredients': { data: [] },
      '/supplies': { data: [{ name: 'Lap', category: 'storage', unit: 'pcs', current_stock: 4 }] },
      '/equipment': {
        data: [{ name: 'Kulkas', category: 'storage', condition: 'good', warranty_until: '2025-12-01' }],
      },
    };
    const asked: [string, unknown][] = [];
    const client = {
      get: async (path: string, params?: unknown) => {
        asked.push([path, params]);
        if (!(path in answers)) throw new Error('Request failed with status code 404');
        return { data: answers[path] } as never;
      },
    };
    expect(await exportSupplyChainXlsx(client)).toBe(true);
    expect(asked.map(([p]) => p).sort()).toEqual([
      '/equipment',
      '/ingredients',
      '/purchase-orders',
      '/suppliers',
      '/supplies',
    ]);
    expect(asked.every(([, params]) => JSON.stringify(params) === '{"per_page":100}')).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('SupplyChain_2025-03-01.xlsx');
    expect(wb.worksheets.map((w) => w.name)).toEqual(['Supplier', 'Perlengkapan', 'Peralatan']);
    expect(table(wb.getWorksheet('Supplier')!, 4)).toEqual([['CV Kopi', 'Budi', null, null, null, 'COD']]);
    expect(table(wb.getWorksheet('Perlengkapan')!, 4)[0].slice(0, 2)).toEqual(['Lap', 'Gudang']);
    expect(table(wb.getWorksheet('Peralatan')!, 4)[0]).toEqual([
      'Kulkas',
      'Gudang',
      'Baik',
      null,
      null,
      null,
      '01 Des 2025',
    ]);

    const before = downloads.list().length;
    expect(await exportSupplyChainXlsx({ get: async () => ({ data: { data: [] } }) as never })).toBe(false);
    expect(downloads.list().length).toBe(before);
  });

  it('social security: the summary, the per-employee rows and the month in the file name', async () => {
    const remittance = {
      bpjs_type: 'kesehatan',
      period_month: 3,
      period_year: 2025,
      total_employees: 2,
      total_amount: 480000,
      status: 'draft',
      due_date: '2025-04-10',
      paid_at: null,
    };
    const rows = [
      {
        employee_number: 'K-01',
        name: 'Sari',
        bpjs_number: '0001',
        base_salary: 6000000,
        employee_contrib: 60000,
        employer_contrib: 240000,
      },
      { employee_number: 'K-02', name: 'Andi', base_salary: 4500000, employee_contrib: '45000' },
    ];
    expect(await exportBpjsXlsx(remittance, rows)).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('BPJS-Kesehatan-Maret-2025.xlsx');
    const summary = wb.getWorksheet('Ringkasan')!;
    expect(summary.getCell('A1').value).toBe('BPJS Kesehatan — Maret 2025');
    expect(table(summary, 4).map((r) => r[1])).toEqual([
      'BPJS Kesehatan',
      'Maret 2025',
      '2',
      null,
      null,
      '480000',
      'draft',
      '2025-04-10',
      '—',
      '—',
    ]);
    const detail = wb.getWorksheet('Detail Karyawan')!;
    expect(detail.getCell('A1').value).toBe('BPJS Kesehatan Maret 2025 — Detail Per Karyawan (untuk upload SIPP)');
    expect(headers(detail)[2]).toBe('No. BPJS Kesehatan');
    expect(table(detail, 4).map((r) => r[6])).toEqual([300000, 45000, '=SUBTOTAL(9,G5:G6)']);

    await exportBpjsXlsx({ ...remittance, bpjs_type: 'ketenagakerjaan', period_month: 12 }, rows);
    const other = await lastWorkbook();
    expect(other.name).toBe('BPJS-Ketenagakerjaan-Desember-2025.xlsx');
    expect(headers(other.wb.getWorksheet('Detail Karyawan')!)[2]).toBe('No. BPJS Ketenagakerjaan');
  });

  it('stock opname: who posted it, items not yet counted, and the variance sheet by size', async () => {
    const session = {
      code: 'OPN/2025/03',
      outlet_name: 'Pusat',
      status: 'posted',
      scope: 'all',
      total_items: 3,
      started_by_name: 'Budi',
      posted_by_name: 'Sari',
      posted_at: '2025-03-01T04:00:00Z',
    };
    const items = [
      {
        product_name: 'Kopi',
        sku: 'K1',
        system_qty: 10,
        counted_qty: 9,
        variance_qty: -1,
        variance_value: -20000,
        unit_cost: 20000,
        variance_reason: 'hilang',
      },
      { product_name: 'Gula', system_qty: 5, counted_qty: null, variance_qty: 0, variance_value: 0, unit_cost: 14000 },
      {
        product_name: null,
        unit: 'kg',
        system_qty: 2,
        counted_qty: 4,
        variance_qty: 2,
        variance_value: 50000,
        variance_reason: 'salah hitung',
      },
    ];
    expect(await exportStockOpnameXlsx(session, items)).toBe(true);
    const { name, wb } = await lastWorkbook();
    // The code's slashes cannot become folders.
    expect(name).toBe('Opname_OPN_2025_03_2025-03-01.xlsx');
    const summary = table(wb.getWorksheet('Ringkasan')!, 4);
    expect(summary.find((r) => r[0] === 'Posted oleh')?.[1]).toBe('Sari');
    expect(summary.find((r) => r[0] === 'Posted at')?.[1]).toBe('01 Mar 2025');
    expect(summary.find((r) => r[0] === 'Catatan')?.[1]).toBe('—');
    const detail = table(wb.getWorksheet('Detail Item')!, 4);
    expect(detail.map((r) => [r[0], r[3], r[5], r[6], r[7], r[9]])).toEqual([
      ['Kopi', 'pcs', 9, -1, -20000, 'Hilang / dicuri'],
      ['Gula', 'pcs', null, null, null, null],
      ['—', 'kg', 4, 2, 50000, 'salah hitung'],
      ['TOTAL', null, '=SUBTOTAL(9,F5:F7)', '=SUBTOTAL(9,G5:G7)', '=SUBTOTAL(9,H5:H7)', null],
    ]);
    expect(table(wb.getWorksheet('Variance Saja')!, 4).map((r) => r[5])).toEqual([50000, -20000, '=SUBTOTAL(9,F5:F6)']);

    await exportStockOpnameXlsx({ code: 'OPN-2' }, [items[1]]);
    const plain = await lastWorkbook();
    expect(plain.wb.worksheets.map((w) => w.name)).toEqual(['Ringkasan', 'Detail Item']);
    expect(table(plain.wb.getWorksheet('Ringkasan')!, 4).find((r) => r[0] === 'Posted oleh')?.[1]).toBe('—');
  });

  it('transfer note: DRAFT without a code, the five dates as text, no loss for a full delivery', async () => {
    const transfer = {
      status: 'draft',
      from_outlet_name: 'Pusat',
      created_at: '2025-02-27T03:00:00Z',
      total_value: 600000,
    };
    const items = [
      {
        product_name: 'Kopi',
        variant_name: '1 kg',
        quantity_sent: 3,
        quantity_received: 2,
        lost_qty: 1,
        unit_cost: 200000,
        line_value: 600000,
      },
      { product_name: 'Gula', quantity_sent: 1, lost_qty: 0, unit_cost: 14000, line_value: 14000 },
    ];
    expect(await exportTransferNoteXlsx(transfer, items)).toBe(true);
    const { name, wb } = await lastWorkbook();
    expect(name).toBe('Transfer_DRAFT_2025-03-01.xlsx');
    const note = wb.getWorksheet('Surat Jalan')!;
    expect(note.getCell('A1').value).toBe('Surat Jalan Transfer — DRAFT');
    expect(table(note, 4).map((r) => r[1])).toEqual([
      'DRAFT',
      'draft',
      'Pusat',
      '—',
      '27 Feb 2025',
      null,
      null,
      null,
      null,
      '600000',
      '—',
    ]);
    expect(table(wb.getWorksheet('Detail Barang')!, 4).map((r) => [r[0], r[3], r[5], r[6]])).toEqual([
      ['Kopi', 'pcs', 2, 1],
      ['Gula', 'pcs', null, null],
      ['TOTAL', null, '=SUBTOTAL(9,F5:F6)', '=SUBTOTAL(9,G5:G6)'],
    ]);
  });
});
