// The printable count sheet: an A4 page per block of items with an empty column to write the
// counted quantity in. The PDF library loads only when a sheet is made.
import { exportDate } from '../../shared/excel';
import { browserDownload } from '../../shared/files/save_binary_file';
import { safeFileName } from '../../shared/files/safe_file_name';
import { productLabel } from '../stock_format';
import type { OpnameItem, OpnameSession } from './opname_api';

export async function countSheetBytes(session: OpnameSession, items: readonly OpnameItem[]): Promise<Uint8Array> {
  const [{ jsPDF }, { autoTable }] = await Promise.all([import('jspdf'), import('jspdf-autotable')]);
  const doc = new jsPDF({ orientation: 'portrait', unit: 'mm', format: 'a4' });
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(14);
  doc.text(`Lembar Hitung Stock Opname — ${session.code}`, 14, 16);
  doc.setFont('helvetica', 'normal');
  doc.setFontSize(9);
  doc.setTextColor(90);
  doc.text(`Outlet: ${session.outlet_name || '—'} · ${items.length} item`, 14, 22);
  doc.text('Petugas: ____________________     Tanggal: ____________________', 14, 27);
  autoTable(doc, {
    startY: 32,
    head: [['Produk', 'SKU', 'Unit', 'Hitung Fisik', 'Catatan']],
    body: items.map((i) => [productLabel(i), i.sku ?? '', i.unit ?? '', '', '']),
    theme: 'grid',
    styles: { fontSize: 9, cellPadding: 2, lineColor: 150, lineWidth: 0.2 },
    headStyles: { fillColor: 240, textColor: 20, fontStyle: 'bold' },
    columnStyles: {
      0: { cellWidth: 'auto' },
      1: { cellWidth: 30 },
      2: { cellWidth: 16 },
      3: { cellWidth: 28 },
      4: { cellWidth: 40 },
    },
    margin: { left: 14, right: 14 },
  });
  return new Uint8Array(doc.output('arraybuffer'));
}

/** Every item of the session, whatever the table shows, saved as a browser download. */
export async function exportOpnameCountSheet(session: OpnameSession, items: readonly OpnameItem[]): Promise<void> {
  const bytes = await countSheetBytes(session, items);
  browserDownload(bytes, safeFileName(`LembarHitung_${session.code}_${exportDate()}.pdf`), 'application/pdf');
}
