// The transfer list: direction tabs, status chips and one row per transfer.
import { Plus, RefreshCw, Truck } from 'lucide-react';
import { EmptyState } from '../../ui/empty_state';
import { HelpPopover } from '../../ui/help_popover';
import { formatCurrency } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { actionButton, DocumentListBody, listHead, FilterChips, primaryButton, ViewTabs } from '../controls';
import { StatusBadge } from '../status_badge';
import { formatDateTime } from '../stock_format';
import type { StockTransfer } from './transfer_api';
import { codeOf, DIRECTIONS, STATUS_CHIPS, TRANSFER_STATUS } from './transfer_rules';

export type Direction = (typeof DIRECTIONS)[number][0];

const outletOf = (name: string | null | undefined, id: string) => name || id.slice(0, 8);

export function TransferList({
  transfers,
  loading,
  direction,
  status,
  onDirection,
  onStatus,
  onRefresh,
  onNew,
  onOpen,
}: {
  transfers: readonly StockTransfer[];
  loading: boolean;
  direction: Direction;
  status: string;
  onDirection: (d: Direction) => void;
  onStatus: (s: string) => void;
  onRefresh: () => void;
  onNew: () => void;
  onOpen: (id: string) => void;
}) {
  return (
    <div className="flex min-h-full flex-col" data-screen="stockTransfer">
      <PageHeader
        icon={<Truck size={20} />}
        title="Transfer Stok"
        subtitle="Pindah stok antar outlet · workflow draft → approved → in-transit → received"
        actions={
          <>
            <button type="button" className={actionButton} onClick={onRefresh}>
              <RefreshCw size={16} />
              Refresh
            </button>
            <button type="button" className={primaryButton} onClick={onNew}>
              <Plus size={16} />
              Transfer Baru
            </button>
          </>
        }
      />
      <div className="space-y-4 p-6">
        <div className="flex flex-wrap items-center gap-3">
          <ViewTabs options={DIRECTIONS} value={direction} onChange={onDirection} />
          <FilterChips label="Status" options={STATUS_CHIPS} value={status} onChange={onStatus} />
        </div>
        <DocumentListBody
          loading={loading}
          empty={transfers.length === 0}
          emptyState={
            <EmptyState
              title="Belum ada transfer"
              description="Transfer antar outlet wajib di-approve Owner sebelum dispatch — anti salah-kirim. Lost-in-transit auto-jurnal sebagai HPP loss."
              primaryAction={{ label: 'Transfer Baru', onClick: onNew }}
              secondaryAction={{ label: 'Refresh', onClick: onRefresh }}
            />
          }
        >
          <thead className={listHead}>
            <tr>
              <th>Kode</th>
              <th>Rute</th>
              <th>Nilai</th>
              <th>
                <span className="inline-flex items-center gap-1">
                  Status
                  <HelpPopover title="Status transfer">
                    Draft: dibuat, menunggu approve Owner. Disetujui: siap dikirim dari outlet asal. Dalam Perjalanan:
                    stok outlet asal sudah berkurang. Diterima: stok outlet tujuan sudah bertambah.
                  </HelpPopover>
                </span>
              </th>
              <th>Dibuat</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-[var(--border)]">
            {transfers.map((t) => (
              <tr
                key={t.id}
                data-testid={`transfer-${t.id}`}
                onClick={() => onOpen(t.id)}
                className="cursor-pointer hover:bg-[var(--surface2)]"
              >
                <td className="font-mono font-semibold">{codeOf(t)}</td>
                <td>
                  {outletOf(t.from_outlet_name, t.from_outlet_id)} → {outletOf(t.to_outlet_name, t.to_outlet_id)}
                </td>
                <td className="tabular-nums">{t.total_value > 0 ? formatCurrency(t.total_value) : '—'}</td>
                <td>
                  <StatusBadge look={TRANSFER_STATUS[t.status]} status={t.status} />
                </td>
                <td className="text-xs">{formatDateTime(t.created_at)}</td>
              </tr>
            ))}
          </tbody>
        </DocumentListBody>
      </div>
    </div>
  );
}
