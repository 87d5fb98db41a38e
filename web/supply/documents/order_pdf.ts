// The order as an A4 PDF, drawn in millimetres, and its saving: the save dialog, the Desktop
// only when the dialog failed, a browser download when the user cancelled (or the Desktop
// failed), and as the last resort the document itself shown over the window to print.
import toast from 'react-hot-toast';
import { isDesktopHost } from '../../host';
import { save } from '../../host/dialog';
import { writeFile } from '../../host/fs';
import { browserDownload, writeIntoFolder } from '../../shared/files/save_binary_file';
import { safeFileName } from '../../shared/files/safe_file_name';
import { type PurchaseOrder, rupiah, statusOf, type StoreIdentity } from '../purchase-orders/po_types';
import { storeName } from './messages';
import { footerText } from './order_documents';
import { PRINT_OVERLAY_ID } from './print_overlay';

export async function purchaseOrderPdfBytes(order: PurchaseOrder, store: StoreIdentity): Promise<Uint8Array> {
  const [{ jsPDF }, { autoTable }] = await Promise.all([import('jspdf'), import('jspdf-autotable')]);
  const doc = new jsPDF({ orientation: 'portrait', unit: 'mm', format: 'a4' });
  const W = doc.internal.pageSize.getWidth();
  let y = 20;

  doc.setFont('helvetica', 'bold');
  doc.setFontSize(18);
  doc.setTextColor(0);
  doc.text(storeName(store), 20, y);
  doc.setFont('helvetica', 'normal');
  doc.setFontSize(8);
  doc.setTextColor(100);
  if (store.store_address) {
    y += 6;
    doc.text(store.store_address, 20, y);
  }
  if (store.store_phone) {
    y += 4;
    doc.text(store.store_phone, 20, y);
  }

  doc.setFontSize(10);
  doc.text('PURCHASE ORDER', W - 20, 20, { align: 'right' });
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(16);
  doc.setTextColor(0);
  doc.text(order.po_number, W - 20, 28, { align: 'right' });
  doc.setFont('helvetica', 'normal');
  doc.setFontSize(8);
  doc.setTextColor(100);
  doc.text(`Tanggal: ${order.order_date ?? ''}`, W - 20, 34, { align: 'right' });

  y = Math.max(y, 34) + 8;
  doc.setLineWidth(0.5);
  doc.setDrawColor(30);
  doc.line(20, y, W - 20, y);
  y += 8;

  const middle = W / 2;
  doc.setFillColor(248, 248, 248);
  doc.roundedRect(20, y, W - 40, 24, 2, 2, 'F');
  const caption = (text: string, x: number, at: number) => {
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(7);
    doc.setTextColor(150);
    doc.text(text, x, at);
  };
  caption('SUPPLIER', 25, y + 5);
  caption('STATUS', middle, y + 5);
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(10);
  doc.setTextColor(30);
  doc.text(order.supplier_name || '-', 25, y + 11);
  doc.text(statusOf(order.status).label, middle, y + 11);
  const detail = (label: string, value: string, x: number) => {
    caption(label, x, y + 16);
    doc.setFontSize(9);
    doc.setTextColor(30);
    doc.text(value, x, y + 21);
  };
  if (order.expected_date) detail('DIHARAPKAN', order.expected_date, 25);
  if (order.created_by_name) detail('DIBUAT OLEH', order.created_by_name, middle);
  y += 30;

  if (order.notes) {
    doc.setFillColor(255, 251, 235);
    doc.rect(20, y, W - 40, 10, 'F');
    doc.setFillColor(245, 158, 11);
    doc.rect(20, y, 0.8, 10, 'F');
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(8);
    doc.setTextColor(120, 80, 0);
    doc.text(`Catatan: ${order.notes}`, 25, y + 6.5);
    y += 14;
  }

  autoTable(doc, {
    startY: y,
    head: [['#', 'Bahan', 'Qty', 'Harga/Unit', 'Total']],
    body: (order.items ?? []).map((it, i) => [
      String(i + 1),
      it.ingredient_name || '-',
      `${it.quantity} ${it.unit ?? ''}`,
      rupiah(it.unit_cost),
      rupiah(it.total),
    ]),
    margin: { left: 20, right: 20 },
    styles: { font: 'helvetica', fontSize: 9, cellPadding: 3 },
    headStyles: { fillColor: [26, 26, 26], fontSize: 8, fontStyle: 'bold' },
    alternateRowStyles: { fillColor: [250, 250, 250] },
    columnStyles: {
      0: { cellWidth: 10, halign: 'center' },
      2: { halign: 'right' },
      3: { halign: 'right' },
      4: { halign: 'right', fontStyle: 'bold' },
    },
    // The head stands over its column the way the column is aligned.
    didParseCell: ({ section, column, cell }) => {
      if (section === 'head') cell.styles.halign = column.index === 0 ? 'center' : column.index >= 2 ? 'right' : 'left';
    },
  });
  y = (doc as unknown as { lastAutoTable: { finalY: number } }).lastAutoTable.finalY + 4;
  // The totals and signatures stay together on the page they start on.
  if (y + 45 > 280) {
    doc.addPage();
    y = 20;
  }

  doc.setLineWidth(0.5);
  doc.setDrawColor(30);
  doc.line(W - 90, y, W - 20, y);
  y += 7;
  doc.setFont('helvetica', 'bold');
  doc.setFontSize(10);
  doc.setTextColor(0);
  doc.text('TOTAL', W - 90, y);
  doc.setFontSize(14);
  doc.text(rupiah(order.total), W - 20, y, { align: 'right' });

  y += 25;
  const width = (W - 60) / 3;
  ['Dibuat oleh', 'Disetujui oleh', 'Supplier'].forEach((label, i) => {
    const x = 20 + i * (width + 10);
    doc.setDrawColor(180);
    doc.setLineWidth(0.3);
    doc.line(x, y, x + width, y);
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(7);
    doc.setTextColor(130);
    doc.text(label, x + width / 2, y + 5, { align: 'center' });
  });

  doc.setFontSize(7);
  doc.setTextColor(180);
  doc.text(footerText(store), W / 2, 285, { align: 'center' });
  return new Uint8Array(doc.output('arraybuffer'));
}

export function pdfFileName(order: PurchaseOrder): string {
  return safeFileName(`${order.po_number}.pdf`, 'purchase-order.pdf');
}

/** The PDF over the window, to print, when no way of saving it worked. */
function showPdfOverlay(bytes: Uint8Array, name: string): void {
  document.getElementById(PRINT_OVERLAY_ID)?.remove();
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/pdf' }));
  const layer = document.createElement('div');
  layer.id = PRINT_OVERLAY_ID;
  layer.className = 'fixed inset-0 z-[9999] flex flex-col bg-neutral-900/90';
  const bar = document.createElement('div');
  bar.className = 'flex items-center gap-2 p-3 text-white';
  const title = document.createElement('span');
  title.className = 'flex-1 text-sm';
  title.textContent = name;
  const frame = document.createElement('iframe');
  frame.className = 'flex-1 w-full bg-white';
  frame.title = name;
  frame.src = url;
  const button = (label: string, onClick: () => void) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'rounded-lg bg-white px-3 py-1.5 text-sm font-semibold text-neutral-900';
    b.textContent = label;
    b.addEventListener('click', onClick);
    return b;
  };
  bar.append(
    title,
    button('🖨 Cetak PDF', () => frame.contentWindow?.print()),
    button('✕ Tutup', () => {
      layer.remove();
      URL.revokeObjectURL(url);
    }),
  );
  layer.append(bar, frame);
  document.body.appendChild(layer);
}

export async function savePurchaseOrderPdf(bytes: Uint8Array, name: string): Promise<void> {
  let offerDownload = true;
  if (isDesktopHost()) {
    let failed = false;
    try {
      const path = await save({ defaultPath: name, filters: [{ name: 'PDF', extensions: ['pdf'] }] });
      if (path) {
        await writeFile(path, bytes);
        return;
      }
    } catch {
      failed = true;
    }
    // Only a failed dialog goes to the Desktop; a cancelled one ends in a download.
    if (failed) {
      try {
        await writeIntoFolder('Desktop', name, bytes);
        toast(`PDF tersimpan di Desktop: ${name}`, { duration: 3000 });
        offerDownload = false;
      } catch {
        // The download below.
      }
    }
  }
  if (!offerDownload) return;
  try {
    browserDownload(bytes, name, 'application/pdf');
  } catch {
    showPdfOverlay(bytes, name);
  }
}

export async function downloadPurchaseOrderPdf(order: PurchaseOrder, store: StoreIdentity): Promise<void> {
  await savePurchaseOrderPdf(await purchaseOrderPdfBytes(order, store), pdfFileName(order));
}
