// One transfer: its route and steps, the action its state allows, the lines with what arrived,
// and the delivery note. A change announced by the server reloads it without a loading state.
import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { FileSpreadsheet, PackageCheck, Send, ShieldCheck } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { errorText } from '../../cloud/api_errors';
import { exportTransferNoteXlsx, type ExcelRecord } from '../../shared/excel';
import { openConfirmModal } from '../../ui/confirm_modal';
import { promptDialog } from '../../ui/dialog_host';
import { HelpPopover } from '../../ui/help_popover';
import { formatCurrency } from '../../ui/money_format';
import { actionButton, dangerButton, primaryButton } from '../controls';
import { StatusBadge } from '../status_badge';
import { failureMessage, formatQty, productLabel, reasonFrom } from '../stock_format';
import {
  approveTransfer,
  cancelTransfer,
  dispatchTransfer,
  getTransfer,
  receiveTransfer,
  type TransferDetailData,
} from './transfer_api';
import { codeOf, isApprover, TRANSFER_STATUS } from './transfer_rules';
import { ReceiveTransferDialog } from './receive_transfer_dialog';
import { TransferTimeline } from './transfer_timeline';

export function TransferDetail({ id, events, onBack }: { id: string; events: number; onBack: () => void }) {
  const user = useAuthStore((s) => s.user);
  const approver = isApprover(user);
  const [data, setData] = useState<TransferDetailData | null>(null);
  const [busy, setBusy] = useState(false);
  const [receiving, setReceiving] = useState(false);

  const load = useCallback(
    async (silent: boolean) => {
      try {
        const next = await getTransfer(id);
        setData(next);
        // Received or cancelled elsewhere: nothing is left to receive.
        if (next.transfer.status !== 'in_transit') setReceiving(false);
      } catch (error) {
        if (silent) return;
        toast.error(errorText(error, 'Gagal load'));
        onBack();
      }
    },
    [id, onBack],
  );

  useEffect(() => {
    void load(false);
  }, [load]);

  const seenEvents = useRef(events);
  useEffect(() => {
    if (events === seenEvents.current) return;
    seenEvents.current = events;
    void load(true);
  }, [events, load]);

  if (!data) return <p className="p-10 text-center text-sm text-[var(--text2)]">Memuat…</p>;
  const { transfer, items } = data;
  const code = codeOf(transfer);
  const total = items.reduce((s, i) => s + Number(i.line_value ?? 0), 0);

  const run = async (work: () => Promise<void>, fallback: string) => {
    setBusy(true);
    try {
      await work();
      await load(false);
    } catch (error) {
      toast.error(errorText(error, fallback));
    } finally {
      setBusy(false);
    }
  };

  const cancel = async () => {
    const reason = reasonFrom(await promptDialog({ title: 'Alasan pembatalan (min 3 karakter):' }));
    if (!reason) return;
    await run(async () => {
      await cancelTransfer(transfer.id, reason);
      toast.success('Dibatalkan');
    }, 'Gagal');
  };

  const approve = async () => {
    const ok = await openConfirmModal({
      title: `Approve transfer ${transfer.code || 'draft'}?`,
      message: 'Setelah disetujui, transfer siap untuk di-dispatch dari outlet asal.',
      confirmText: 'Ya, approve',
    });
    if (!ok) return;
    await run(async () => {
      await approveTransfer(transfer.id);
      toast.success('Disetujui — siap dispatch');
    }, 'Gagal');
  };

  const dispatch = async () => {
    const ok = await openConfirmModal({
      title: `Dispatch transfer ${code}?`,
      message: 'Stok di outlet asal akan berkurang sekarang. Pastikan barang fisik sudah benar-benar dikirim.',
      confirmText: 'Ya, dispatch',
      tone: 'danger',
    });
    if (!ok) return;
    await run(async () => {
      const value = await dispatchTransfer(transfer.id);
      toast.success(`Dispatched · ${formatCurrency(value)}`);
    }, 'Gagal dispatch');
  };

  const receive = async (received: { variant_id: string; quantity_received: number }[]) => {
    try {
      const loss = await receiveTransfer(transfer.id, received);
      toast.success(loss > 0 ? `Sebagian diterima · loss ${formatCurrency(loss)} dijurnal` : 'Diterima penuh');
      setReceiving(false);
      await load(false);
    } catch (error) {
      toast.error(errorText(error, 'Gagal'));
    }
  };

  const exportNote = async () => {
    try {
      await exportTransferNoteXlsx(transfer as unknown as ExcelRecord, items as unknown as ExcelRecord[]);
      toast.success('Surat jalan diunduh');
    } catch (error) {
      toast.error(`Gagal export: ${failureMessage(error)}`);
    }
  };

  const route = `${transfer.from_outlet_name || transfer.from_outlet_id.slice(0, 8)} → ${transfer.to_outlet_name || transfer.to_outlet_id.slice(0, 8)}`;

  return (
    <div className="flex min-h-full flex-col" data-screen="stockTransfer" data-transfer={transfer.id}>
      <div className="space-y-4 p-6">
        <nav aria-label="Breadcrumb" className="text-sm text-[var(--text2)]">
          <button type="button" onClick={onBack} className="hover:underline">
            Transfer Antar Outlet
          </button>
          <span className="mx-1">›</span>
          <span className="font-medium text-[var(--text)]">{code}</span>
        </nav>
        <div className="flex flex-wrap items-start justify-between gap-4">
          <div className="space-y-1">
            <div className="flex items-center gap-2">
              <h1 className="font-mono text-xl font-semibold">{transfer.code || 'Draft Transfer'}</h1>
              <StatusBadge look={TRANSFER_STATUS[transfer.status]} status={transfer.status} />
            </div>
            <p className="text-sm text-[var(--text2)]">{route}</p>
            {transfer.notes && <p className="text-sm italic text-[var(--text2)]">&ldquo;{transfer.notes}&rdquo;</p>}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <button
              type="button"
              className={actionButton}
              title="Unduh Surat Jalan Excel"
              onClick={() => void exportNote()}
            >
              <FileSpreadsheet size={16} />
              Surat Jalan
            </button>
            {(transfer.status === 'draft' || transfer.status === 'approved') && (
              <button type="button" className={dangerButton} disabled={busy} onClick={() => void cancel()}>
                Batalkan
              </button>
            )}
            {transfer.status === 'draft' &&
              (approver ? (
                <button type="button" className={primaryButton} disabled={busy} onClick={() => void approve()}>
                  <ShieldCheck size={16} />
                  Approve
                </button>
              ) : (
                <span className="text-sm text-[var(--text2)]">Menunggu approve Owner</span>
              ))}
            {transfer.status === 'approved' && (
              <button type="button" className={primaryButton} disabled={busy} onClick={() => void dispatch()}>
                <Send size={16} />
                Dispatch
              </button>
            )}
            {transfer.status === 'in_transit' && (
              <button type="button" className={primaryButton} disabled={busy} onClick={() => setReceiving(true)}>
                <PackageCheck size={16} />
                Terima Barang
              </button>
            )}
          </div>
        </div>
        <TransferTimeline transfer={transfer} />
        <section className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
          <h3 className="px-4 pt-3 text-sm font-semibold">
            {items.length} item · Total {formatCurrency(total)}
          </h3>
          <table className="mt-2 w-full text-sm [&_td]:px-4 [&_td]:py-2 [&_th]:px-4 [&_th]:py-2">
            <thead className="bg-[var(--surface2)] text-left text-xs font-semibold uppercase text-[var(--text2)]">
              <tr>
                <th>Produk</th>
                <th>Kirim</th>
                <th>Terima</th>
                <th>
                  <span className="inline-flex items-center gap-1">
                    Selisih
                    <HelpPopover title="Selisih">Selisih = Kirim − Terima</HelpPopover>
                  </span>
                </th>
                <th>Harga</th>
                <th>Total</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-[var(--border)]">
              {items.map((i) => (
                <tr key={i.variant_id} data-testid={`line-${i.variant_id}`}>
                  <td>
                    <p className="font-medium">{productLabel(i)}</p>
                    <p className="text-xs text-[var(--text3)]">{i.sku || '—'}</p>
                  </td>
                  <td className="tabular-nums">
                    {formatQty(i.quantity_sent)} {i.unit}
                  </td>
                  <td className="tabular-nums">
                    {i.quantity_received === null || i.quantity_received === undefined
                      ? '—'
                      : `${formatQty(i.quantity_received)} ${i.unit ?? ''}`.trim()}
                  </td>
                  <td className="tabular-nums text-[var(--danger)]">
                    {Number(i.lost_qty) > 0 ? `-${formatQty(i.lost_qty)}` : '—'}
                  </td>
                  <td className="tabular-nums">{Number(i.unit_cost) > 0 ? formatCurrency(i.unit_cost) : ''}</td>
                  <td className="tabular-nums">{Number(i.line_value) > 0 ? formatCurrency(i.line_value) : ''}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      </div>
      {receiving && (
        <ReceiveTransferDialog code={code} items={items} onClose={() => setReceiving(false)} onReceive={receive} />
      )}
    </div>
  );
}
