// The order's steps that ask something first: the approval PIN, how the order goes to the
// supplier, and what a delivery brought.
import { useEffect, useRef, useState } from 'react';
import { errorText } from '../../cloud/api_errors';
import { PIN_LENGTH, PinDigits, type PinDigitsHandle } from '../../ui/approval/pin_digits';
import { TitledDialog } from '../../ui/titled_dialog';
import type { ReceivedLine } from '../documents/messages';
import { verifyOwnerPin } from './po_api';
import { deliveredLines, type ReceivingEntry, receivingEntries } from './po_rules';
import { type PurchaseOrder, rupiah } from './po_types';
import type { DeliveredLine } from './po_api';

const field = 'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 py-1.5 text-sm';
const primary =
  'rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50';

const emptyDigits = () => Array.from({ length: PIN_LENGTH }, () => '');

/** Six PIN boxes; the check runs when the sixth box gets a digit and all are filled. */
export function ApproveDialog({ onClose, onVerified }: { onClose(): void; onVerified(): void }) {
  const [digits, setDigits] = useState(emptyDigits);
  const [checking, setChecking] = useState(false);
  const [error, setError] = useState('');
  const boxes = useRef<PinDigitsHandle>(null);
  useEffect(() => boxes.current?.focusFirst(), []);

  const check = async (pin: string) => {
    setChecking(true);
    setError('');
    try {
      await verifyOwnerPin(pin);
      onVerified();
    } catch (e) {
      setError(errorText(e, 'PIN salah'));
      setDigits(emptyDigits());
      setChecking(false);
      setTimeout(() => boxes.current?.focusFirst(), 0);
    }
  };

  return (
    <TitledDialog id="po-approve" title="Setujui PO" onClose={onClose}>
      <p className="mb-4 text-center text-sm text-[var(--text2)]">Masukkan PIN Owner / Manager untuk menyetujui</p>
      <PinDigits
        ref={boxes}
        digits={digits}
        disabled={checking}
        onChange={setDigits}
        onComplete={(pin) => void check(pin)}
      />
      {checking && <p className="mt-3 text-center text-sm text-[var(--text2)]">Memverifikasi...</p>}
      {error && <p className="mt-3 text-center text-sm font-semibold text-red-600">{error}</p>}
    </TitledDialog>
  );
}

export type OrderChoice = 'whatsapp' | 'print' | 'mark';

export function OrderDialog({
  order,
  phone,
  onClose,
  onChoose,
}: {
  order: PurchaseOrder;
  phone: string;
  onClose(): void;
  onChoose(choice: OrderChoice): void;
}) {
  const choices: { choice: OrderChoice; title: string; hint: string }[] = [
    {
      choice: 'whatsapp',
      title: 'Kirim via WhatsApp',
      hint: `Buka WhatsApp dengan detail PO otomatis${phone ? ` (${phone})` : ''}`,
    },
    { choice: 'print', title: 'Cetak Surat PO', hint: 'Print dokumen PO untuk diberikan ke supplier' },
    { choice: 'mark', title: 'Tandai Sudah Dipesan', hint: 'Sudah order via telepon/langsung, tandai saja' },
  ];
  return (
    <TitledDialog
      id="po-order"
      title={`Pilih cara mengirim pesanan ke ${order.supplier_name ?? '-'}:`}
      onClose={onClose}
    >
      <div className="space-y-2">
        {choices.map((c) => (
          <button
            key={c.choice}
            type="button"
            onClick={() => onChoose(c.choice)}
            className="block w-full rounded-xl border border-[var(--border-default)] p-3 text-left hover:bg-[var(--surface2)]"
          >
            <span className="block text-sm font-semibold">{c.title}</span>
            <span className="block text-xs text-[var(--text2)]">{c.hint}</span>
          </button>
        ))}
      </div>
    </TitledDialog>
  );
}

export function ReceiveDialog({
  order,
  onClose,
  onReceive,
}: {
  order: PurchaseOrder;
  onClose(): void;
  onReceive(lines: DeliveredLine[]): Promise<void>;
}) {
  const [entries, setEntries] = useState<ReceivingEntry[]>(() => receivingEntries(order));
  const [busy, setBusy] = useState(false);
  const edit = (i: number, change: Partial<ReceivingEntry>) =>
    setEntries((all) => all.map((e, j) => (j === i ? { ...e, ...change } : e)));

  return (
    <TitledDialog id="po-receive" title={`Terima Barang — ${order.po_number}`} onClose={onClose} size="xl">
      <div className="space-y-3">
        {entries.map((e, i) => (
          <div
            key={e.item.id}
            data-testid={`receive-${e.item.id}`}
            className="rounded-xl border border-[var(--border)] p-3"
          >
            <p className="text-sm font-semibold">{e.item.ingredient_name}</p>
            <p className="mb-2 text-xs text-[var(--text2)]">
              Dipesan: {e.item.quantity} {e.item.unit}
            </p>
            <div className="grid grid-cols-3 gap-2">
              <label className="block text-xs">
                Qty Terima
                <input
                  className={field}
                  type="number"
                  min={0}
                  value={e.received_qty}
                  onChange={(ev) => edit(i, { received_qty: ev.target.value })}
                />
              </label>
              <label className="block text-xs">
                Batch
                <input
                  className={field}
                  value={e.batch_number}
                  onChange={(ev) => edit(i, { batch_number: ev.target.value })}
                />
              </label>
              <label className="block text-xs">
                Kadaluarsa
                <input
                  className={field}
                  type="date"
                  value={e.expiry_date}
                  onChange={(ev) => edit(i, { expiry_date: ev.target.value })}
                />
              </label>
            </div>
          </div>
        ))}
        <div className="flex justify-end">
          <button
            type="button"
            className={primary}
            disabled={busy}
            onClick={async () => {
              setBusy(true);
              try {
                await onReceive(deliveredLines(entries));
              } finally {
                setBusy(false);
              }
            }}
          >
            Terima Barang
          </button>
        </div>
      </div>
    </TitledDialog>
  );
}

export function ReceivedDialog({
  order,
  received,
  onPrint,
  onWhatsApp,
  onClose,
}: {
  order: PurchaseOrder;
  received: ReceivedLine[];
  onPrint(): void;
  onWhatsApp(): void;
  onClose(): void;
}) {
  const items = new Map((order.items ?? []).map((it) => [it.id, it]));
  return (
    <TitledDialog
      id="po-received"
      title="Barang Diterima!"
      subtitle={`${order.po_number} — ${order.supplier_name ?? '-'}`}
      onClose={onClose}
    >
      <ul className="mb-3 space-y-1 text-sm">
        {received.map((r) => {
          const it = items.get(r.item_id);
          return (
            <li key={r.item_id} className="flex justify-between">
              <span>{it?.ingredient_name ?? '-'}</span>
              <span className="font-semibold">
                {r.received_qty} {it?.unit ?? ''}
              </span>
            </li>
          );
        })}
      </ul>
      <p className="mb-3 flex justify-between text-sm font-semibold">
        <span>Total PO</span>
        <span>{rupiah(order.total)}</span>
      </p>
      <p className="mb-4 text-xs text-[var(--text2)]">
        Stok bahan baku sudah otomatis diperbarui. Simpan bukti terima:
      </p>
      <div className="flex justify-end gap-2">
        <button type="button" className={primary} onClick={onPrint}>
          Cetak Bukti
        </button>
        <button type="button" className={primary} onClick={onWhatsApp}>
          WA Bukti
        </button>
        <button type="button" className="rounded-lg px-4 py-2 text-sm" onClick={onClose}>
          Tutup
        </button>
      </div>
    </TitledDialog>
  );
}
