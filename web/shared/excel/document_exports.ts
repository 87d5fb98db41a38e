// The ready workbooks of one document each: a social-security remittance, a stock-count report
// and a stock-transfer delivery note.
import { count, label, money, or, present, text, infoRows } from './columns';
import { excelNumber, formatExcelDate, type ExcelColumn, type ExcelRecord, type ExcelSheetSpec } from './workbook';
import { exportDate, writeExcelWorkbook } from './write_excel_workbook';

export const INDONESIAN_MONTHS = [
  'Januari',
  'Februari',
  'Maret',
  'April',
  'Mei',
  'Juni',
  'Juli',
  'Agustus',
  'September',
  'Oktober',
  'November',
  'Desember',
] as const;

export const VARIANCE_REASON_LABELS: Readonly<Record<string, string>> = {
  rusak: 'Rusak / cacat',
  kadaluarsa: 'Kadaluarsa',
  hilang: 'Hilang / dicuri',
  susut: 'Susut alami',
  lainnya: 'Lainnya',
};

const INFO_COLUMNS: readonly ExcelColumn[] = [text('Info', 'info', 28), text('Nilai', 'value', 36)];

function monthName(month: unknown): string {
  const n = Number(month);
  return Number.isInteger(n) && n >= 1 && n <= 12 ? INDONESIAN_MONTHS[n - 1] : String(month ?? '');
}

export function exportBpjsXlsx(remittance: ExcelRecord, rows: readonly ExcelRecord[]): Promise<boolean> {
  const health = remittance.bpjs_type === 'kesehatan';
  const type = health ? 'BPJS Kesehatan' : 'BPJS Ketenagakerjaan';
  const month = monthName(remittance.period_month);
  const period = `${month} ${String(remittance.period_year ?? '')}`;
  const sheets: ExcelSheetSpec[] = [
    {
      name: 'Ringkasan',
      title: `${type} — ${period}`,
      columns: [text('Keterangan', 'info', 30), text('Nilai', 'value', 32)],
      data: infoRows([
        ['Jenis', type],
        ['Periode', period],
        ['Jumlah Karyawan', remittance.total_employees],
        ['Total Iuran Karyawan', remittance.total_employee_contribution],
        ['Total Iuran Perusahaan', remittance.total_employer_contribution],
        ['Total Setoran', remittance.total_amount],
        ['Status', remittance.status],
        ['Jatuh Tempo', remittance.due_date],
        ['Tanggal Bayar', or(remittance.paid_at, '—')],
        ['Nomor Referensi Bayar', or(remittance.payment_reference, '—')],
      ]),
    },
    {
      name: 'Detail Karyawan',
      title: `${type} ${period} — Detail Per Karyawan (untuk upload SIPP)`,
      columns: [
        text('NIK Karyawan', 'employee_number', 16),
        text('Nama', 'name', 28),
        text(health ? 'No. BPJS Kesehatan' : 'No. BPJS Ketenagakerjaan', 'bpjs_number', 22),
        money('Gaji Dasar (Rp)', 'base_salary', 16),
        money('Iuran Karyawan (Rp)', 'employee_contrib', 18),
        money('Iuran Perusahaan (Rp)', 'employer_contrib', 18),
        money('Total (Rp)', 'total', 16),
      ],
      data: rows.map((r) => ({ ...r, total: excelNumber(r.employee_contrib) + excelNumber(r.employer_contrib) })),
    },
  ];
  const file = `${health ? 'BPJS-Kesehatan' : 'BPJS-Ketenagakerjaan'}-${month}-${String(remittance.period_year ?? '')}.xlsx`;
  return writeExcelWorkbook(file, sheets);
}

const counted = (item: ExcelRecord) => item.counted_qty !== null && item.counted_qty !== undefined;

export function exportStockOpnameXlsx(session: ExcelRecord, items: readonly ExcelRecord[]): Promise<boolean> {
  const code = String(session.code ?? '');
  const rows = items.map((i) => ({
    ...i,
    product_name: or(i.product_name, '—'),
    unit: or(i.unit, 'pcs'),
    variance_qty: counted(i) ? i.variance_qty : null,
    variance_value: counted(i) ? i.variance_value : null,
    variance_reason: label(VARIANCE_REASON_LABELS, i.variance_reason),
  }));
  const variance = rows
    .filter((i) => counted(i) && excelNumber(i.variance_qty) !== 0)
    .sort((a, b) => Math.abs(excelNumber(b.variance_value)) - Math.abs(excelNumber(a.variance_value)));
  const sheets: ExcelSheetSpec[] = [
    {
      name: 'Ringkasan',
      title: `Laporan Stock Opname — ${code}`,
      columns: INFO_COLUMNS,
      data: infoRows([
        ['Kode Sesi', session.code],
        ['Outlet', or(session.outlet_name, '—')],
        ['Status', session.status],
        ['Scope', session.scope],
        ['Total Item Snapshot', session.total_items],
        ['Sudah Dihitung', session.counted_items],
        ['Item dengan Variance', session.variance_count],
        ['Total Nilai Variance (Rp)', session.total_variance_value],
        // Who posted it; the one who started the count may be someone else.
        ['Posted oleh', or(session.posted_by_name, '—')],
        ['Posted at', formatExcelDate(session.posted_at)],
        ['Catatan', or(session.notes, '—')],
      ]),
    },
    {
      name: 'Detail Item',
      title: `Detail Hitung Fisik — ${code}`,
      columns: [
        text('Produk', 'product_name', 28),
        text('Varian', 'variant_name', 16),
        text('SKU', 'sku', 16),
        text('Unit', 'unit', 8),
        count('Stok Sistem', 'system_qty', 14),
        count('Hitung Fisik', 'counted_qty', 14),
        count('Selisih Qty', 'variance_qty', 14),
        money('Nilai Variance (Rp)', 'variance_value', 18),
        money('Harga/Unit (Rp)', 'unit_cost', 16),
        text('Alasan Selisih', 'variance_reason', 16),
        text('Catatan', 'notes', 24),
      ],
      data: rows,
    },
  ];
  if (variance.length > 0) {
    sheets.push({
      name: 'Variance Saja',
      title: `Item dengan Variance — ${code}`,
      columns: [
        text('Produk', 'product_name', 28),
        text('SKU', 'sku', 16),
        count('Sistem', 'system_qty', 12),
        count('Fisik', 'counted_qty', 12),
        count('Selisih', 'variance_qty', 12),
        money('Nilai (Rp)', 'variance_value', 16),
      ],
      data: variance,
    });
  }
  return writeExcelWorkbook(`Opname_${code}_${exportDate()}.xlsx`, sheets);
}

export function exportTransferNoteXlsx(transfer: ExcelRecord, items: readonly ExcelRecord[]): Promise<boolean> {
  const code = present(transfer.code) ? String(transfer.code) : 'DRAFT';
  const sheets: ExcelSheetSpec[] = [
    {
      name: 'Surat Jalan',
      title: `Surat Jalan Transfer — ${code}`,
      columns: INFO_COLUMNS,
      data: infoRows([
        ['Kode Transfer', code],
        ['Status', transfer.status],
        ['Outlet Pengirim', or(transfer.from_outlet_name, '—')],
        ['Outlet Penerima', or(transfer.to_outlet_name, '—')],
        ['Tanggal Dibuat', formatExcelDate(transfer.created_at)],
        ['Tanggal Approve', formatExcelDate(transfer.approved_at)],
        ['Tanggal Kirim', formatExcelDate(transfer.dispatched_at)],
        ['Estimasi Sampai', formatExcelDate(transfer.expected_delivery)],
        ['Tanggal Terima', formatExcelDate(transfer.received_at)],
        ['Total Nilai (Rp)', transfer.total_value],
        ['Catatan', or(transfer.notes, '—')],
      ]),
    },
    {
      name: 'Detail Barang',
      title: `Detail Item — ${code}`,
      columns: [
        text('Produk', 'product_name', 28),
        text('Varian', 'variant_name', 16),
        text('SKU', 'sku', 16),
        text('Unit', 'unit', 8),
        count('Qty Kirim', 'quantity_sent', 12),
        count('Qty Terima', 'quantity_received', 12),
        count('Selisih (Loss)', 'lost_qty', 14),
        money('Harga/Unit (Rp)', 'unit_cost', 16),
        money('Total (Rp)', 'line_value', 16),
        text('Catatan', 'notes', 22),
      ],
      data: items.map((i) => ({
        ...i,
        unit: or(i.unit, 'pcs'),
        lost_qty: excelNumber(i.lost_qty) === 0 ? null : i.lost_qty,
      })),
    },
  ];
  return writeExcelWorkbook(`Transfer_${code}_${exportDate()}.xlsx`, sheets);
}
