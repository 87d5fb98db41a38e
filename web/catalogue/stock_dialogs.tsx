// The stock page's dialogs: adjusting a row's quantity or minimum, and its movement history.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { X } from 'lucide-react';
import { serverErrorText } from '../shared/approval/approval_api';
import { requireApproval } from '../ui/approval/require_approval';
import { ModalFrame } from '../ui/modal_frame';
import { formatNumber } from '../ui/money_format';
import { Badge, DataTable, type DataTableColumn } from '../ui/table_kit';
import {
  adjustStock,
  type InventoryItem,
  type InventoryMovement,
  listMovements,
  setMinimumStock,
} from './catalogue_api';
import { DialogFooter } from './controls';
import { ADJUSTMENT_TYPES, adjustmentAmount, minimumStock, MOVEMENT_TYPES, movementLook } from './inventory_rules';

const input = 'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';

export function StockAdjustDialog({
  item,
  outletId,
  onClose,
  onSaved,
}: {
  item: InventoryItem;
  /** The selected outlet; the row's own when none is. */
  outletId: string | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [tab, setTab] = useState<'adjust' | 'min'>('adjust');
  const [amount, setAmount] = useState('');
  const [type, setType] = useState<string>('adjustment');
  const [notes, setNotes] = useState('');
  const [min, setMin] = useState(String(item.min_stock ?? 0));
  const [saving, setSaving] = useState(false);
  const unit = item.unit ?? '';

  const run = async (surface: string, action: string, request: () => Promise<void>, done: string) => {
    if (!(await requireApproval({ surface, action }))) return;
    setSaving(true);
    try {
      await request();
      toast.success(done);
      onSaved();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    } finally {
      setSaving(false);
    }
  };

  const save = () => {
    if (tab === 'adjust') {
      const quantity = adjustmentAmount(amount);
      if (quantity === null) {
        toast.error('Jumlah harus diisi');
        return;
      }
      const note = notes.trim();
      void run(
        'inventory.adjust',
        'menyesuaikan stok',
        () =>
          adjustStock({
            variant_id: item.variant_id,
            outlet_id: outletId ?? item.outlet_id,
            quantity,
            movement_type: type,
            ...(note ? { notes: note } : {}),
          }),
        'Stok disesuaikan',
      );
      return;
    }
    const minStock = minimumStock(min);
    if (minStock === null) {
      toast.error('Min stok tidak valid');
      return;
    }
    void run(
      'inventory.reorder_config',
      'mengatur minimum stok',
      () => setMinimumStock(item.id, minStock),
      'Min stok diperbarui',
    );
  };

  const tabButton = (id: 'adjust' | 'min', label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => setTab(id)}
      className={`flex-1 rounded-lg px-3 py-1.5 text-sm font-medium ${tab === id ? 'bg-[var(--surface)] shadow' : 'text-[var(--text2)]'}`}
    >
      {label}
    </button>
  );

  return (
    <ModalFrame labelledBy="stock-adjust-title" backdropTestId="stock-adjust-backdrop" onDismiss={onClose}>
      <form
        noValidate
        className="space-y-3 p-6"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <div>
          <h2 id="stock-adjust-title" className="text-lg font-semibold">
            {item.product_name || '—'}
          </h2>
          <p className="text-sm text-[var(--text2)]">
            Stok: {formatNumber(Number(item.quantity))} {unit} · Min: {formatNumber(Number(item.min_stock ?? 0))} {unit}
          </p>
        </div>
        <div role="tablist" className="flex gap-1 rounded-xl bg-[var(--surface2)] p-1">
          {tabButton('adjust', 'Adjust Stok')}
          {tabButton('min', 'Min Stok')}
        </div>
        {tab === 'adjust' ? (
          <>
            <label className="flex flex-col gap-1 text-sm font-medium">
              Jumlah (+/-)
              <input
                className={input}
                placeholder="10 atau -5"
                value={amount}
                onChange={(e) => setAmount(e.target.value)}
              />
            </label>
            <label className="flex flex-col gap-1 text-sm font-medium">
              Tipe
              <select className={input} value={type} onChange={(e) => setType(e.target.value)}>
                {ADJUSTMENT_TYPES.map((t) => (
                  <option key={t} value={t}>
                    {MOVEMENT_TYPES[t].label}
                  </option>
                ))}
              </select>
            </label>
            <label className="flex flex-col gap-1 text-sm font-medium">
              Catatan
              <input
                className={input}
                placeholder="Opsional"
                value={notes}
                onChange={(e) => setNotes(e.target.value)}
              />
            </label>
          </>
        ) : (
          <div className="flex flex-col gap-1">
            <label className="flex flex-col gap-1 text-sm font-medium">
              Minimum Stok
              <input className={input} inputMode="decimal" value={min} onChange={(e) => setMin(e.target.value)} />
            </label>
            <p className="text-xs text-[var(--text3)]">
              Notifikasi &quot;Stok Menipis&quot; muncul jika stok ≤ nilai ini
            </p>
          </div>
        )}
        <DialogFooter onCancel={onClose} label="Simpan" saving={saving} />
      </form>
    </ModalFrame>
  );
}

const stamp = new Intl.DateTimeFormat('id-ID', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

function timeOf(m: InventoryMovement): number {
  const t = Date.parse(m.created_at);
  return Number.isFinite(t) ? t : 0;
}

const HISTORY_COLUMNS: DataTableColumn<InventoryMovement>[] = [
  {
    key: 'created_at',
    header: 'Tanggal',
    sortable: true,
    sortValue: timeOf,
    render: (m) => (timeOf(m) ? stamp.format(new Date(timeOf(m))) : '—'),
  },
  {
    key: 'movement_type',
    header: 'Tipe',
    sortable: true,
    sortValue: (m) => movementLook(m.movement_type).label,
    render: (m) => {
      const look = movementLook(m.movement_type);
      return <Badge variant={look.badge}>{look.label}</Badge>;
    },
  },
  {
    key: 'notes',
    header: 'Keterangan',
    render: (m) => (
      <span title={m.notes ?? undefined} className="block max-w-xs truncate">
        {m.notes || '—'}
      </span>
    ),
  },
  {
    key: 'quantity',
    header: 'Jumlah',
    sortable: true,
    align: 'right',
    render: (m) => {
      const q = Number(m.quantity);
      return (
        <span className={q > 0 ? 'text-[var(--success)]' : q < 0 ? 'text-[var(--danger)]' : ''}>
          {q > 0 ? '+' : ''}
          {formatNumber(q)}
        </span>
      );
    },
  },
];

export function StockHistoryDialog({ item, onClose }: { item: InventoryItem; onClose: () => void }) {
  const [movements, setMovements] = useState<InventoryMovement[] | null>(null);
  useEffect(() => {
    let live = true;
    listMovements(item.id)
      .then((list) => live && setMovements(list))
      .catch(() => live && setMovements([]));
    return () => {
      live = false;
    };
  }, [item.id]);

  return (
    <ModalFrame labelledBy="stock-history-title" backdropTestId="stock-history-backdrop" size="xl" onDismiss={onClose}>
      <div className="space-y-3 p-6">
        <div className="flex items-start justify-between gap-2">
          <div>
            <h2 id="stock-history-title" className="text-lg font-semibold">
              Riwayat Stok
            </h2>
            <p className="text-sm text-[var(--text2)]">{item.product_name || '—'}</p>
          </div>
          <button
            type="button"
            aria-label="Tutup"
            onClick={onClose}
            className="rounded p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
          >
            <X size={18} />
          </button>
        </div>
        {movements === null ? (
          <p className="py-8 text-center text-sm text-[var(--text2)]">Memuat...</p>
        ) : (
          <DataTable
            items={movements}
            columns={HISTORY_COLUMNS}
            getRowKey={(m) => m.id}
            searchKeys={['movement_type', 'notes', (m) => movementLook(m.movement_type).label]}
            searchPlaceholder="Cari tipe atau keterangan…"
            initialSort={{ key: 'created_at', dir: 'desc' }}
            pageSize={25}
            emptyText="Belum ada riwayat"
            dense
          />
        )}
      </div>
    </ModalFrame>
  );
}
