// One table of the floor plan: its status, guests, the running sale on it, and its action menu.
import { useEffect, useRef, useState } from 'react';
import { MoreVertical, QrCode } from 'lucide-react';
import { formatCurrency } from '../../ui/money_format';
import type { DiningTable, Reservation } from './tables_api';
import {
  canAddItems,
  canStartOrder,
  formatOccupied,
  isMerged,
  locationLabel,
  mergeBadge,
  STATUS_LOOK,
  statusLabel,
} from './table_rules';

export interface TableActions {
  onOpenStatus(t: DiningTable): void;
  onOpenQr(t: DiningTable): void;
  onOpenReservations(t: DiningTable): void;
  onStartOrder(t: DiningTable): void;
  onAddItems(t: DiningTable): void;
  onEdit(t: DiningTable): void;
  onSplit(t: DiningTable): void;
  onDelete(t: DiningTable): void;
}

function ActionMenu({ table, actions, onClose }: { table: DiningTable; actions: TableActions; onClose(): void }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const away = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) onClose();
    };
    document.addEventListener('mousedown', away);
    return () => document.removeEventListener('mousedown', away);
  }, [onClose]);
  const entries: [string, () => void, boolean][] = [
    ['Buat Pesanan', () => actions.onStartOrder(table), canStartOrder(table)],
    ['Tambah Item', () => actions.onAddItems(table), canAddItems(table)],
    ['QR Code', () => actions.onOpenQr(table), true],
    ['Edit', () => actions.onEdit(table), true],
    ['Pisahkan', () => actions.onSplit(table), isMerged(table)],
    ['Hapus', () => actions.onDelete(table), table.status === 'available'],
  ];
  return (
    <div
      ref={ref}
      role="menu"
      aria-label={`Aksi meja ${table.table_number}`}
      className="absolute right-2 top-10 z-20 w-44 overflow-hidden rounded-xl border border-[var(--border)] bg-[var(--surface)] py-1 text-sm shadow-xl"
      onClick={(e) => e.stopPropagation()}
    >
      {entries
        .filter(([, , shown]) => shown)
        .map(([label, run]) => (
          <button
            key={label}
            type="button"
            role="menuitem"
            onClick={() => {
              onClose();
              run();
            }}
            className={`block w-full px-3 py-2 text-left hover:bg-[var(--surface2)] ${label === 'Hapus' ? 'text-rose-600' : ''}`}
          >
            {label}
          </button>
        ))}
    </div>
  );
}

export function TableCard({
  table,
  all,
  reservations,
  actions,
}: {
  table: DiningTable;
  all: DiningTable[];
  reservations: Reservation[];
  actions: TableActions;
}) {
  const [menu, setMenu] = useState(false);
  const look = STATUS_LOOK[table.status] ?? STATUS_LOOK.cleaning;
  const badge = mergeBadge(table, all);
  const total = Number(table.transaction_total ?? 0);
  const stop = (run: () => void) => (e: React.MouseEvent) => {
    e.stopPropagation();
    run();
  };
  return (
    <div
      role="button"
      tabIndex={0}
      data-testid={`table-${table.table_number}`}
      data-status={table.status}
      onClick={() => actions.onOpenStatus(table)}
      onKeyDown={(e) => e.key === 'Enter' && actions.onOpenStatus(table)}
      className={`relative flex cursor-pointer flex-col gap-1 rounded-2xl border-2 p-4 text-sm ${look.card}`}
    >
      <div className="absolute right-2 top-2 flex gap-1">
        <button
          type="button"
          aria-label="QR Meja"
          title="QR Meja"
          onClick={stop(() => actions.onOpenQr(table))}
          className="rounded-md p-1 text-[var(--text2)] hover:bg-white/60"
        >
          <QrCode size={16} />
        </button>
        <button
          type="button"
          aria-label="Aksi meja"
          title="Aksi meja"
          onClick={stop(() => setMenu((m) => !m))}
          className="rounded-md p-1 text-[var(--text2)] hover:bg-white/60"
        >
          <MoreVertical size={16} />
        </button>
      </div>
      {menu && <ActionMenu table={table} actions={actions} onClose={() => setMenu(false)} />}
      {badge && (
        <span className="self-start rounded bg-indigo-100 px-1.5 py-0.5 text-[10px] font-bold text-indigo-700">
          {badge}
        </span>
      )}
      <p className="text-2xl font-bold">{table.table_number}</p>
      <span className={`self-start rounded-full px-2 py-0.5 text-xs font-semibold ${look.badge}`}>
        {statusLabel(table.status)}
      </span>
      {reservations.length > 0 && (
        <button
          type="button"
          onClick={stop(() => actions.onOpenReservations(table))}
          className="self-start text-xs text-amber-700 underline"
        >
          📅 {reservations.length} reservasi hari ini
        </button>
      )}
      {table.qr_token && (
        <button
          type="button"
          onClick={stop(() => actions.onOpenQr(table))}
          className="self-start rounded bg-violet-100 px-1.5 py-0.5 text-xs text-violet-700"
        >
          QR Aktif
        </button>
      )}
      <p className="text-xs text-[var(--text2)]">
        {table.guest_count ?? 0}/{table.capacity ?? 0} · {locationLabel(table.location)}
      </p>
      {table.status === 'occupied' && (
        <div className="text-xs text-[var(--text2)]" data-testid="table-occupancy">
          {table.occupied_by_name && <p>Kasir: {table.occupied_by_name}</p>}
          {table.transaction_number && <p>#{table.transaction_number}</p>}
          {total > 0 && <p className="font-semibold text-[var(--text)]">{formatCurrency(total)}</p>}
          <p>{formatOccupied(table.occupied_duration_min)}</p>
        </div>
      )}
      {table.section && <p className="text-xs text-[var(--text3)]">{table.section}</p>}
    </div>
  );
}
