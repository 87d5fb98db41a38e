// The receipt as plain text of a fixed width (48 characters on 80 mm paper, 32 on 58 mm).
import { formatCurrency, formatNumber } from '../../ui/money_format';
import {
  methodLabel,
  num,
  orderTypeLabel,
  receiptDate,
  receiptFigures,
  receiptNumber,
  splitChangeTotal,
  splitShown,
} from './receipt_figures';
import type { ReceiptPayment, ReceiptTemplate, ReceiptTransaction } from './receipt_types';

export const DEFAULT_STORE_NAME = 'Quilby';

export interface Layout {
  width: number;
  pad(left: string, right: string): string;
  center(text: string): string;
  single: string;
  double: string;
}

// Lengths count characters, not UTF-16 units, so a name with an emoji lines up like the others.
const len = (text: string) => [...text].length;

export function layoutFor(width: number): Layout {
  return {
    width,
    pad: (left, right) => `${left}${' '.repeat(Math.max(1, width - len(left) - len(right)))}${right}`,
    center: (text) => `${' '.repeat(Math.max(0, Math.floor((width - len(text)) / 2)))}${text}`,
    single: '-'.repeat(width),
    double: '='.repeat(width),
  };
}

export function buildReceiptText(
  txn: ReceiptTransaction,
  template: ReceiptTemplate | null,
  pay: ReceiptPayment,
  width: number,
): string {
  const L = layoutFor(width);
  const money = formatCurrency;
  const f = receiptFigures(txn, pay);
  const lines: string[] = [];

  lines.push('', L.center((template?.store_name || DEFAULT_STORE_NAME).toUpperCase()));
  if (template?.show_address && template.store_address) {
    for (const part of template.store_address.split(',')) lines.push(L.center(part.trim()));
  }
  if (template?.show_phone && template.store_phone) lines.push(L.center(`Tel: ${template.store_phone}`));
  if (template?.header_text) lines.push(L.center(template.header_text));
  lines.push('', L.single);

  lines.push(L.pad('No.', receiptNumber(txn)));
  lines.push(L.pad('Tanggal', receiptDate(txn)));
  if (txn.user_name) lines.push(L.pad('Kasir', txn.user_name));
  if (txn.order_type) {
    const table = txn.table_number ? ` Meja ${txn.table_number}` : '';
    lines.push(L.pad('Tipe', orderTypeLabel(txn.order_type) + table));
  }
  if (txn.customer_name) lines.push(L.pad('Pelanggan', txn.customer_name));

  lines.push(L.single);
  for (const item of txn.items ?? []) {
    lines.push([...(item.product_name ?? '')].slice(0, width).join(''));
    lines.push(L.pad(`  ${num(item.quantity)} x ${money(num(item.unit_price))}`, money(num(item.total))));
  }

  lines.push(L.single);
  lines.push(L.pad('Subtotal', money(f.subtotal)));
  if (f.tax > 0) lines.push(L.pad(pay.taxLabel ?? 'PPN', money(f.tax)));
  if (f.otherDiscount > 0) lines.push(L.pad('Diskon', `-${money(f.otherDiscount)}`));
  if (f.promoDiscount > 0) lines.push(L.pad('Diskon Promo', `-${money(f.promoDiscount)}`));
  if (f.pointsDiscount > 0) lines.push(L.pad(`Diskon Poin (${f.pointsUsed})`, `-${money(f.pointsDiscount)}`));
  lines.push(L.double, L.pad('TOTAL', money(f.total)), L.single);

  const label = methodLabel(pay.method);
  if (pay.splits && pay.splits.length > 0) {
    lines.push(L.center('— SPLIT BILL —'));
    for (const s of pay.splits) lines.push(L.pad(`Split ${s.index} · ${methodLabel(s.method)}`, money(splitShown(s))));
    const change = splitChangeTotal(pay.splits);
    if (change > 0) lines.push(L.pad('Total Kembalian', money(change)));
  } else if ((pay.method ?? 'cash') === 'cash' && f.cashReceived > 0) {
    lines.push(L.pad(label, money(f.cashReceived)));
    if (f.change > 0) lines.push(L.pad('Kembalian', money(f.change)));
  } else {
    lines.push(L.pad(label, money(f.total)));
  }

  const earned = num(pay.pointsEarned);
  if (earned > 0 || f.pointsUsed > 0) {
    lines.push(L.single);
    if (earned > 0) lines.push(L.pad('Poin Didapat', `+${earned}`));
    if (num(pay.pointsBalance) > 0) lines.push(L.pad('Saldo Poin', formatNumber(num(pay.pointsBalance))));
    if (pay.earnDescription) lines.push(L.center(pay.earnDescription));
  }

  lines.push(L.single, '');
  if (template?.footer_text) lines.push(L.center(template.footer_text));
  lines.push(L.center('Powered by Quilby'));
  for (let i = 0; i < 6; i += 1) lines.push('');
  return lines.join('\n');
}

/** The text for the serial job: a printer in its first character table reads only ASCII, so the
 *  number format's no-break spaces and the layout's own dashes and dots take their ASCII forms.
 *  Every replacement is one character for one, so the columns stay where they were. */
export function toSerialText(text: string): string {
  return text
    .replace(/[\u00A0\u2007\u202F]/g, ' ')
    .replace(/[\u2013\u2014]/g, '-')
    .replace(/\u00B7/g, '.');
}
