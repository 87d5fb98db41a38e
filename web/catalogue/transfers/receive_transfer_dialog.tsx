// "Terima Transfer": what arrived of each line, held between nothing and what was sent, with
// the loss a shortfall books. The typed quantities are the dialog's own: a reload of the
// transfer behind it leaves them as they are.
import { useState } from 'react';
import { openConfirmModal } from '../../ui/confirm_modal';
import { formatCurrency } from '../../ui/money_format';
import { ModalFrame } from '../../ui/modal_frame';
import { DialogFooter } from '../controls';
import { formatQty, productLabel } from '../stock_format';
import type { TransferItem } from './transfer_api';
import { clampReceived, initialReceived, quantityOf, shortfall } from './transfer_rules';

export function ReceiveTransferDialog({
  code,
  items,
  onClose,
  onReceive,
}: {
  code: string;
  items: readonly TransferItem[];
  onClose: () => void;
  onReceive: (received: { variant_id: string; quantity_received: number }[]) => Promise<void>;
}) {
  const [received, setReceived] = useState<Record<string, number>>(() => initialReceived(items));
  const [saving, setSaving] = useState(false);
  const { short, loss } = shortfall(items, received);

  const confirm = async () => {
    const ok = await openConfirmModal({
      title: `Konfirmasi terima transfer ${code}?`,
      message:
        short > 0
          ? `${short} item lost-in-transit. Loss ${formatCurrency(loss)} otomatis dijurnal sebagai HPP loss.`
          : 'Stok di outlet tujuan akan ditambah sesuai jumlah yang diterima.',
      confirmText: 'Ya, terima',
      tone: short > 0 ? 'danger' : 'default',
    });
    if (!ok) return;
    setSaving(true);
    try {
      await onReceive(
        items.map((i) => ({ variant_id: i.variant_id, quantity_received: received[i.variant_id] ?? i.quantity_sent })),
      );
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalFrame
      labelledBy="receive-title"
      backdropTestId="receive-transfer"
      onDismiss={onClose}
      size="xl"
      panelClassName="p-6"
    >
      <div className="space-y-4">
        <h2 id="receive-title" className="text-lg font-semibold">
          Terima Transfer
        </h2>
        <table className="w-full text-sm [&_td]:px-3 [&_td]:py-2 [&_th]:px-3 [&_th]:py-2">
          <thead className="bg-[var(--surface2)] text-left text-xs font-semibold uppercase text-[var(--text2)]">
            <tr>
              <th>Produk</th>
              <th>Kirim</th>
              <th>Terima</th>
              <th>Selisih</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-[var(--border)]">
            {items.map((i) => {
              const got = received[i.variant_id] ?? Number(i.quantity_sent);
              const missing = Number(i.quantity_sent) - got;
              return (
                <tr key={i.variant_id} data-testid={`receive-${i.variant_id}`}>
                  <td>{productLabel(i)}</td>
                  <td className="tabular-nums">
                    {formatQty(i.quantity_sent)} {i.unit}
                  </td>
                  <td>
                    <input
                      type="number"
                      step={0.001}
                      min={0}
                      max={i.quantity_sent}
                      aria-label={`Terima ${productLabel(i)}`}
                      value={got}
                      onChange={(e) => {
                        const value = clampReceived(quantityOf(e.target.value), i.quantity_sent);
                        setReceived((prev) => ({ ...prev, [i.variant_id]: value }));
                      }}
                      className="h-9 w-24 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 text-right"
                    />
                  </td>
                  <td className="tabular-nums text-[var(--danger)]">{missing > 0 ? `-${formatQty(missing)}` : '—'}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
        {short > 0 && (
          <p role="alert" className="rounded-lg bg-orange-50 p-3 text-sm text-orange-800">
            <strong>Lost-in-transit terdeteksi:</strong>
            {` ${short} item, kerugian ${formatCurrency(loss)} akan otomatis dijurnal sebagai HPP loss (DR 5100 / CR 1400).`}
          </p>
        )}
        <DialogFooter onCancel={onClose} label="Konfirmasi Terima" saving={saving} onConfirm={() => void confirm()} />
      </div>
    </ModalFrame>
  );
}
