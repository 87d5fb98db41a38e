// The ready workbooks of the supply chain: one export per kind of record, and the one file that
// holds them all. Each answers what writeExcelWorkbook answers.
import type { ApiClient } from '../../cloud/api';
import { centred, count, date, label, money, or, text } from './columns';
import { excelNumber, type ExcelRecord, type ExcelSheetSpec } from './workbook';
import { exportDate, writeExcelWorkbook } from './write_excel_workbook';

export const PO_STATUS_LABELS: Readonly<Record<string, string>> = {
  draft: 'Draft',
  approved: 'Disetujui',
  ordered: 'Dipesan',
  received: 'Diterima',
  cancelled: 'Dibatalkan',
};

export const SUPPLY_CATEGORY_LABELS: Readonly<Record<string, string>> = {
  packaging: 'Kemasan',
  cleaning: 'Kebersihan',
  office: 'Kantor',
  kitchen: 'Dapur',
  general: 'Umum',
};

export const EQUIPMENT_CATEGORY_LABELS: Readonly<Record<string, string>> = {
  kitchen: 'Dapur',
  dining: 'Makan',
  office: 'Kantor',
  storage: 'Gudang',
  other: 'Lainnya',
};

export const EQUIPMENT_CONDITION_LABELS: Readonly<Record<string, string>> = {
  good: 'Baik',
  fair: 'Cukup',
  needs_repair: 'Perlu Perbaikan',
  broken: 'Rusak',
  retired: 'Pensiun',
};

export const MAINTENANCE_TYPE_LABELS: Readonly<Record<string, string>> = {
  routine: 'Rutin',
  repair: 'Perbaikan',
  inspection: 'Inspeksi',
  calibration: 'Kalibrasi',
};

// The all-in-one workbook names supplies and equipment in one column, so one table serves both.
const ANY_CATEGORY_LABELS: Readonly<Record<string, string>> = {
  ...SUPPLY_CATEGORY_LABELS,
  dining: 'Makan',
  storage: 'Gudang',
  other: 'Lainnya',
};

const withLabel = (rows: readonly ExcelRecord[], key: string, labels: Readonly<Record<string, string>>) =>
  rows.map((r) => ({ ...r, [key]: label(labels, r[key]) }));

function suppliersSheet(suppliers: readonly ExcelRecord[]): ExcelSheetSpec {
  return {
    name: 'Supplier',
    title: 'Data Supplier — Quilby',
    showTotals: false,
    columns: [
      text('Nama Supplier', 'name', 28),
      text('Contact Person', 'contact_person', 20),
      text('Telepon', 'phone', 16),
      text('Email', 'email', 22),
      text('Alamat', 'address', 30),
      text('Termin Bayar', 'payment_terms', 14),
      text('Bank', 'bank_name', 14),
      text('No. Rekening', 'bank_account', 18),
      text('NPWP', 'tax_id', 18),
      text('Catatan', 'notes', 24),
    ],
    data: suppliers,
  };
}

export function exportSuppliersXlsx(suppliers: readonly ExcelRecord[]): Promise<boolean> {
  return writeExcelWorkbook(`Supplier_${exportDate()}.xlsx`, [suppliersSheet(suppliers)]);
}

export function exportIngredientsXlsx(
  ingredients: readonly ExcelRecord[],
  movements?: readonly ExcelRecord[],
): Promise<boolean> {
  const sheets: ExcelSheetSpec[] = [
    {
      name: 'Bahan Baku',
      title: 'Data Bahan Baku — Quilby',
      columns: [
        text('Nama Bahan', 'name', 26),
        text('Kategori', 'category_name', 16),
        text('Satuan', 'unit', 10),
        count('Stok', 'current_stock', 12),
        count('Min Stok', 'min_stock', 12),
        money('Harga/Unit (Rp)', 'cost_per_unit', 16),
        text('Supplier', 'supplier_name', 20),
      ],
      data: ingredients,
    },
  ];
  if (movements && movements.length > 0) {
    sheets.push({
      name: 'Riwayat Stok',
      title: 'Riwayat Pergerakan Stok',
      showTotals: false,
      columns: [
        text('Bahan', 'ingredient_name', 22),
        text('Tipe', 'movement_type', 14),
        count('Jumlah', 'quantity', 12),
        text('Satuan', 'unit', 10),
        text('Referensi', 'reference', 20),
        text('Catatan', 'notes', 24),
        date('Tanggal', 'created_at', 16),
      ],
      // The movement list names the unit `ingredient_unit`.
      data: movements.map((m) => ({ ...m, unit: or(m.unit, m.ingredient_unit) })),
    });
  }
  return writeExcelWorkbook(`BahanBaku_${exportDate()}.xlsx`, sheets);
}

/** One row per recipe line, the product named once above its lines with its cost of goods. */
export function recipeRows(lines: readonly ExcelRecord[]): ExcelRecord[] {
  const groups = new Map<string, ExcelRecord[]>();
  for (const line of lines) {
    const product = String(or(line.product_name, 'Unknown'));
    const group = groups.get(product) ?? [];
    group.push(line);
    groups.set(product, group);
  }
  const rows: ExcelRecord[] = [];
  for (const [product, group] of groups) {
    const costs = group.map((l) => or(l.line_cost, or(l.cost, 0)));
    const hpp = costs.reduce<number>((sum, c) => sum + excelNumber(c), 0);
    group.forEach((line, i) => {
      rows.push({
        product: i === 0 ? product : '',
        ingredient: or(line.ingredient_name, '-'),
        quantity: or(line.quantity, 0),
        unit: or(line.unit, '-'),
        line_cost: costs[i],
        hpp: i === 0 ? hpp : '',
      });
    });
  }
  return rows;
}

export function exportRecipesXlsx(lines: readonly ExcelRecord[]): Promise<boolean> {
  return writeExcelWorkbook(`Resep_${exportDate()}.xlsx`, [
    {
      name: 'Resep (BOM)',
      title: 'Resep & HPP — Quilby',
      columns: [
        text('Produk', 'product', 24),
        text('Bahan Baku', 'ingredient', 22),
        count('Jumlah', 'quantity', 12),
        centred('Satuan', 'unit', 10),
        money('Biaya Bahan (Rp)', 'line_cost', 16),
        money('HPP/Produk (Rp)', 'hpp', 16),
      ],
      data: recipeRows(lines),
    },
  ]);
}

function itemsOf(order: ExcelRecord): ExcelRecord[] {
  return Array.isArray(order.items) ? (order.items as ExcelRecord[]) : [];
}

export function exportPurchaseOrdersXlsx(orders: readonly ExcelRecord[]): Promise<boolean> {
  const sheets: ExcelSheetSpec[] = [
    {
      name: 'Purchase Orders',
      title: 'Daftar Purchase Order — Quilby',
      columns: [
        text('No. PO', 'po_number', 22),
        text('Supplier', 'supplier_name', 22),
        centred('Status', 'status', 14),
        date('Tgl Order', 'order_date', 14),
        date('Tgl Harapan', 'expected_date', 14),
        date('Tgl Terima', 'received_date', 14),
        money('Total (Rp)', 'total', 18),
        { header: 'Jml Item', key: 'item_count', width: 10, fmt: 'number', align: 'center' },
        text('Catatan', 'notes', 24),
      ],
      data: orders.map((o) => ({
        ...o,
        status: label(PO_STATUS_LABELS, o.status),
        total: or(o.total, 0),
        item_count: Array.isArray(o.items) ? o.items.length : or(o.item_count, 0),
      })),
    },
  ];
  const items = orders.flatMap((o) =>
    itemsOf(o).map((item) => ({ ...item, po_number: o.po_number, supplier_name: o.supplier_name })),
  );
  if (items.length > 0) {
    sheets.push({
      name: 'Detail Item PO',
      title: 'Detail Item Purchase Order',
      columns: [
        text('No. PO', 'po_number', 22),
        text('Supplier', 'supplier_name', 20),
        text('Bahan', 'ingredient_name', 22),
        count('Qty', 'quantity', 12),
        text('Satuan', 'unit', 10),
        money('Harga/Unit (Rp)', 'unit_cost', 16),
        money('Total (Rp)', 'total', 16),
        count('Diterima', 'received_qty', 12),
      ],
      data: items,
    });
  }
  return writeExcelWorkbook(`PurchaseOrder_${exportDate()}.xlsx`, sheets);
}

export function exportSuppliesXlsx(supplies: readonly ExcelRecord[]): Promise<boolean> {
  return writeExcelWorkbook(`Perlengkapan_${exportDate()}.xlsx`, [
    {
      name: 'Perlengkapan',
      title: 'Perlengkapan Operasional — Quilby',
      columns: [
        text('Nama', 'name', 26),
        centred('Kategori', 'category', 14),
        centred('Satuan', 'unit', 10),
        count('Stok', 'current_stock', 12),
        count('Min Stok', 'min_stock', 12),
        money('Harga/Unit (Rp)', 'cost_per_unit', 16),
        text('Supplier', 'supplier_name', 20),
        text('Lokasi', 'location', 16),
        text('Catatan', 'notes', 22),
      ],
      data: withLabel(supplies, 'category', SUPPLY_CATEGORY_LABELS),
    },
  ]);
}

export function exportEquipmentXlsx(
  equipment: readonly ExcelRecord[],
  logsByName?: Readonly<Record<string, readonly ExcelRecord[]>>,
): Promise<boolean> {
  const sheets: ExcelSheetSpec[] = [
    {
      name: 'Peralatan',
      title: 'Data Peralatan — Quilby',
      columns: [
        text('Nama', 'name', 24),
        centred('Kategori', 'category', 14),
        centred('Kondisi', 'condition', 16),
        text('Merek', 'brand', 14),
        text('Model', 'model', 14),
        text('Serial No.', 'serial_number', 18),
        text('Lokasi', 'location', 16),
        date('Tgl Beli', 'purchase_date', 14),
        money('Harga Beli (Rp)', 'purchase_cost', 16),
        date('Garansi Sampai', 'warranty_until', 14),
        date('Maintenance', 'next_maintenance', 14),
      ],
      data: withLabel(
        withLabel(equipment, 'category', EQUIPMENT_CATEGORY_LABELS),
        'condition',
        EQUIPMENT_CONDITION_LABELS,
      ),
    },
  ];
  const logs = Object.entries(logsByName ?? {}).flatMap(([name, list]) =>
    list.map((log) => ({
      ...log,
      equipment: name,
      maintenance_type: label(MAINTENANCE_TYPE_LABELS, log.maintenance_type),
      cost: or(log.cost, 0),
      confirmed: log.supervisor_confirmed ? 'Dikonfirmasi' : 'Menunggu Konfirmasi',
    })),
  );
  if (logs.length > 0) {
    sheets.push({
      name: 'Log Perawatan',
      title: 'Riwayat Perawatan Peralatan',
      columns: [
        text('Peralatan', 'equipment', 22),
        centred('Tipe', 'maintenance_type', 14),
        text('Deskripsi', 'description', 30),
        text('Pelaksana', 'performed_by', 16),
        text('No. HP', 'performer_phone', 16),
        money('Biaya (Rp)', 'cost', 14),
        date('Tanggal', 'performed_at', 14),
        date('Berikutnya', 'next_due', 14),
        text('Supervisor', 'supervisor_name', 16),
        centred('Status', 'confirmed', 18),
      ],
      data: logs,
    });
  }
  return writeExcelWorkbook(`Peralatan_${exportDate()}.xlsx`, sheets);
}

async function listOf(client: Pick<ApiClient, 'get'>, path: string): Promise<ExcelRecord[]> {
  try {
    const res = await client.get<{ data?: unknown }>(path, { per_page: 100 });
    return Array.isArray(res.data?.data) ? (res.data.data as ExcelRecord[]) : [];
  } catch {
    // A list that cannot be read leaves its sheet out; the others still go out.
    return [];
  }
}

/** Every supply-chain list in one file; false without writing when all of them are empty. */
export async function exportSupplyChainXlsx(client: Pick<ApiClient, 'get'>): Promise<boolean> {
  const [suppliers, ingredients, orders, supplies, equipment] = await Promise.all(
    ['/suppliers', '/ingredients', '/purchase-orders', '/supplies', '/equipment'].map((p) => listOf(client, p)),
  );
  const sheet = (rows: ExcelRecord[], spec: Omit<ExcelSheetSpec, 'data'>): ExcelSheetSpec[] =>
    rows.length > 0 ? [{ ...spec, data: rows }] : [];
  const sheets: ExcelSheetSpec[] = [
    ...sheet(suppliers, {
      name: 'Supplier',
      title: 'Data Supplier',
      showTotals: false,
      columns: [
        text('Nama', 'name', 28),
        text('Contact', 'contact_person', 18),
        text('Telepon', 'phone', 16),
        text('Email', 'email', 22),
        text('Alamat', 'address', 28),
        text('Termin', 'payment_terms', 12),
      ],
    }),
    ...sheet(ingredients, {
      name: 'Bahan Baku',
      title: 'Data Bahan Baku',
      columns: [
        text('Nama', 'name', 24),
        text('Kategori', 'category_name', 14),
        text('Satuan', 'unit', 10),
        count('Stok', 'current_stock', 12),
        count('Min', 'min_stock', 10),
        money('Harga/Unit (Rp)', 'cost_per_unit', 16),
        text('Supplier', 'supplier_name', 18),
      ],
    }),
    ...sheet(withLabel(orders, 'status', PO_STATUS_LABELS), {
      name: 'Purchase Order',
      title: 'Daftar Purchase Order',
      columns: [
        text('No. PO', 'po_number', 22),
        text('Supplier', 'supplier_name', 20),
        centred('Status', 'status', 14),
        date('Tgl Order', 'order_date', 14),
        money('Total (Rp)', 'total', 18),
      ],
    }),
    ...sheet(withLabel(supplies, 'category', ANY_CATEGORY_LABELS), {
      name: 'Perlengkapan',
      title: 'Perlengkapan Operasional',
      columns: [
        text('Nama', 'name', 24),
        centred('Kategori', 'category', 14),
        text('Satuan', 'unit', 10),
        count('Stok', 'current_stock', 12),
        money('Harga/Unit (Rp)', 'cost_per_unit', 16),
        text('Lokasi', 'location', 16),
      ],
    }),
    ...sheet(
      withLabel(withLabel(equipment, 'category', ANY_CATEGORY_LABELS), 'condition', EQUIPMENT_CONDITION_LABELS),
      {
        name: 'Peralatan',
        title: 'Data Peralatan',
        columns: [
          text('Nama', 'name', 22),
          centred('Kategori', 'category', 14),
          centred('Kondisi', 'condition', 16),
          text('Merek', 'brand', 14),
          text('Lokasi', 'location', 16),
          money('Harga Beli (Rp)', 'purchase_cost', 16),
          date('Garansi', 'warranty_until', 14),
        ],
      },
    ),
  ];
  if (sheets.length === 0) return false;
  return writeExcelWorkbook(`SupplyChain_${exportDate()}.xlsx`, sheets);
}
