import { useEffect, useState } from 'react';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import { loadReceiptTemplate } from './print_receipt';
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
import { DEFAULT_STORE_NAME } from './receipt_layout';
import type { ReceiptPayment, ReceiptTemplate, ReceiptTransaction } from './receipt_types';

function Row({ label, value, bold = false }: { label: string; value: string; bold?: boolean }) {
  return (
    <div className={`flex justify-between gap-2 ${bold ? 'font-bold' : ''}`}>
      <span>{label}</span>
      <span className="text-right">{value}</span>
    </div>
  );
}

const Rule = () => <div className="my-2 border-t border-dashed border-gray-400" />;

/** The receipt on screen. The template is read once when shown; without it the defaults stand. */
export function ReceiptView({
  txn,
  pay,
  template: given,
}: {
  txn: ReceiptTransaction;
  pay: ReceiptPayment;
  template?: ReceiptTemplate | null;
}) {
  const [template, setTemplate] = useState<ReceiptTemplate | null>(given ?? null);
  useEffect(() => {
    if (given !== undefined) return;
    let live = true;
    void loadReceiptTemplate().then((t) => live && setTemplate(t));
    return () => {
      live = false;
    };
  }, [given]);
  const f = receiptFigures(txn, pay);
  const earned = num(pay.pointsEarned);
  const splits = pay.splits ?? [];
  const splitChange = splitChangeTotal(splits);
  return (
    <div className="mx-auto w-[320px] bg-white p-4 font-mono text-xs text-gray-900 shadow" data-testid="receipt-view">
      <div className="text-center">
        <p className="text-sm font-bold">{template?.store_name || DEFAULT_STORE_NAME}</p>
        {template?.show_address && template.store_address && <p>{template.store_address}</p>}
        {template?.show_phone && template.store_phone && <p>{template.store_phone}</p>}
        {template?.header_text && <p>{template.header_text}</p>}
      </div>
      <Rule />
      <Row label="No." value={receiptNumber(txn)} />
      <Row label="Tanggal" value={receiptDate(txn)} />
      {txn.order_type && (
        <Row
          label="Tipe"
          value={orderTypeLabel(txn.order_type) + (txn.table_number ? ` — Meja ${txn.table_number}` : '')}
        />
      )}
      <Rule />
      {(txn.items ?? []).map((item, i) => (
        <div key={i} className="mb-1">
          <Row label={item.product_name ?? ''} value={formatCurrency(num(item.total))} />
          <p className="text-gray-500">
            {num(item.quantity)} × {formatCurrency(num(item.unit_price))}
          </p>
        </div>
      ))}
      <Rule />
      <Row label="Subtotal" value={formatCurrency(f.subtotal)} />
      {f.otherDiscount > 0 && <Row label="Diskon" value={`-${formatCurrency(f.otherDiscount)}`} />}
      {f.tax > 0 && <Row label={pay.taxLabel ?? 'PPN'} value={formatCurrency(f.tax)} />}
      {f.promoDiscount > 0 && <Row label="Diskon Promo" value={`-${formatCurrency(f.promoDiscount)}`} />}
      {f.pointsDiscount > 0 && (
        <Row label={`Diskon Poin (${f.pointsUsed})`} value={`-${formatCurrency(f.pointsDiscount)}`} />
      )}
      <div className="my-1 border-t border-gray-400" />
      <Row label="TOTAL" value={formatCurrency(f.total)} bold />
      {splits.length > 0 ? (
        <div data-testid="receipt-splits">
          <p className="text-center">— SPLIT BILL —</p>
          {splits.map((part) => (
            <Row
              key={part.index}
              label={`Split ${part.index} · ${methodLabel(part.method)}`}
              value={formatCurrency(splitShown(part))}
            />
          ))}
          {splitChange > 0 && <Row label="Total Kembalian" value={formatCurrency(splitChange)} />}
        </div>
      ) : (
        f.cashReceived > 0 && (
          <>
            <Row label="Tunai" value={formatCurrency(f.cashReceived)} />
            {f.change > 0 && <Row label="Kembalian" value={formatCurrency(f.change)} />}
          </>
        )
      )}
      {(pay.promos ?? []).map((p, i) => (
        <Row key={i} label={p.name} value={`-${formatCurrency(p.discount)}`} />
      ))}
      {earned > 0 && (
        <>
          <Rule />
          <Row label="Poin Didapat" value={`+${earned}`} />
          {num(pay.pointsBalance) > 0 && <Row label="Saldo Poin" value={formatNumber(num(pay.pointsBalance))} />}
          {pay.earnDescription && <p className="text-center">{pay.earnDescription}</p>}
        </>
      )}
      <Rule />
      <div className="text-center">
        {template?.footer_text && <p>{template.footer_text}</p>}
        <p className="text-gray-500">Powered by Quilby</p>
      </div>
    </div>
  );
}
