// The screen "equipment": the outlet's equipment as assets, with the chosen item's maintenance
// panel beside the table.
import { useCallback, useEffect, useRef, useState } from 'react';
import { AlertTriangle, Download, Pencil, Plus, Trash2, Wrench } from 'lucide-react';
import { api } from '../../cloud/api';
import {
  EQUIPMENT_CATEGORY_LABELS,
  EQUIPMENT_CONDITION_LABELS,
  equipmentLogsByName,
  type ExcelRecord,
  exportEquipmentXlsx,
} from '../../shared/excel';
import { useAuthStore } from '../../cloud/auth_store';
import { openConfirmModal } from '../../ui/confirm_modal';
import { HelpPopover } from '../../ui/help_popover';
import { PageHeader } from '../../ui/page_header';
import {
  FilterSelect,
  IconButton,
  Pager,
  pagesOf,
  primaryButton,
  SearchField,
  secondaryButton,
  useOutcomeNotice,
} from '../supply_kit';
import { deleteEquipment, EQUIPMENT_PER_PAGE, listEquipment } from './equipment_api';
import { EquipmentFormDialog } from './equipment_dialogs';
import { type EquipmentItem, isDue, showDate } from './equipment_rules';
import { ConditionBadge, MaintenancePanel } from './maintenance_panel';

function NextMaintenance({ date }: { date: string | null | undefined }) {
  if (!date) return <span>-</span>;
  if (!isDue(date)) return <span>{showDate(date)}</span>;
  return (
    <span className="inline-flex items-center gap-1 font-semibold text-red-600" data-due="overdue">
      <AlertTriangle size={14} /> {showDate(date)}
    </span>
  );
}

export function EquipmentPage() {
  // A list of the outlet in view: another outlet, or all of them, reads it again.
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);
  const [rows, setRows] = useState<EquipmentItem[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('');
  const [condition, setCondition] = useState('');
  const [loading, setLoading] = useState(true);
  const [chosen, setChosen] = useState<EquipmentItem | null>(null);
  const [editing, setEditing] = useState<EquipmentItem | 'new' | null>(null);
  const { notice, show } = useOutcomeNotice(3500);
  const generation = useRef(0);

  const load = useCallback(async () => {
    const asked = ++generation.current;
    setLoading(true);
    try {
      const list = await listEquipment(page, search, category, condition);
      if (asked !== generation.current) return;
      setRows(list.rows);
      setTotal(list.total);
      // The panel follows the reloaded row of its item.
      setChosen((c) => (c ? (list.rows.find((r) => r.id === c.id) ?? c) : c));
    } catch {
      // A failed load keeps what the page showed.
    } finally {
      if (asked === generation.current) setLoading(false);
    }
  }, [page, search, category, condition, outletId, viewAll]);

  useEffect(() => {
    void load();
  }, [load]);

  // The panel belongs to an item of the outlet that was in view.
  const [shownFor, setShownFor] = useState({ outletId, viewAll });
  if (shownFor.outletId !== outletId || shownFor.viewAll !== viewAll) {
    setShownFor({ outletId, viewAll });
    setChosen(null);
  }

  const filter = (set: (v: string) => void) => (v: string) => {
    set(v);
    setPage(1);
  };

  const remove = async (item: EquipmentItem) => {
    const ok = await openConfirmModal({
      title: 'Hapus Peralatan?',
      message: 'Data dan riwayat perawatan akan dihapus',
      confirmText: 'Hapus',
      cancelText: 'Batal',
      tone: 'danger',
    });
    if (!ok) return;
    try {
      await deleteEquipment(item.id);
    } catch {
      return;
    }
    show('Dihapus');
    setChosen((c) => (c?.id === item.id ? null : c));
    void load();
  };

  const exportRows = async () => {
    show('Mengekspor Excel...');
    try {
      const items = rows as unknown as ExcelRecord[];
      const ok = await exportEquipmentXlsx(items, await equipmentLogsByName(api, items));
      show(ok ? 'Excel berhasil diekspor' : 'Error: Gagal ekspor');
    } catch {
      // The workbook could not be built; the notice runs out on its own.
    }
  };

  const headCell = 'px-4 py-2.5';
  return (
    <div className="flex min-h-full flex-col" data-screen="equipment">
      <PageHeader
        icon={<Wrench size={20} />}
        title="Peralatan"
        subtitle={`${total} peralatan terdaftar`}
        actions={
          <div className="flex gap-2">
            <button
              type="button"
              className={secondaryButton}
              disabled={rows.length === 0}
              onClick={() => void exportRows()}
            >
              <Download size={16} /> Ekspor Excel
            </button>
            <button type="button" className={primaryButton} onClick={() => setEditing('new')}>
              <Plus size={16} /> Tambah
            </button>
          </div>
        }
      />
      <div className="flex flex-wrap gap-2 px-6 pt-4">
        <SearchField value={search} placeholder="Cari peralatan..." onChange={filter(setSearch)} />
        <FilterSelect
          label="Kategori"
          all="Semua Kategori"
          options={EQUIPMENT_CATEGORY_LABELS}
          value={category}
          onChange={filter(setCategory)}
        />
        <FilterSelect
          label="Kondisi"
          all="Semua Kondisi"
          options={EQUIPMENT_CONDITION_LABELS}
          value={condition}
          onChange={filter(setCondition)}
        />
      </div>
      <div className="grid gap-4 p-6 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
          <table className="w-full text-sm">
            <thead className="bg-[var(--surface2)] text-left text-[var(--text2)]">
              <tr>
                <th className={headCell}>Peralatan</th>
                <th className={headCell}>Kategori</th>
                <th className={headCell}>
                  <span className="inline-flex items-center gap-1">
                    Kondisi
                    <HelpPopover title="Kondisi">
                      Keadaan peralatan saat ini: Baik, Cukup, Perlu Perbaikan, Rusak, atau Pensiun (tidak dipakai
                      lagi).
                    </HelpPopover>
                  </span>
                </th>
                <th className={headCell}>Lokasi</th>
                <th className={headCell}>
                  <span className="inline-flex items-center gap-1">
                    Maintenance
                    <HelpPopover title="Jadwal Maintenance">
                      Tanggal perawatan berikutnya dari log terakhir; merah bila sudah jatuh tempo.
                    </HelpPopover>
                  </span>
                </th>
                <th className={headCell} />
              </tr>
            </thead>
            <tbody className="divide-y divide-[var(--border)]">
              {loading ? (
                <tr>
                  <td colSpan={6} className="py-10 text-center text-[var(--text2)]">
                    Memuat...
                  </td>
                </tr>
              ) : rows.length === 0 ? (
                <tr>
                  <td colSpan={6} className="py-10 text-center text-[var(--text2)]">
                    Belum ada data
                  </td>
                </tr>
              ) : (
                rows.map((item) => (
                  <tr
                    key={item.id}
                    data-testid={`equipment-${item.id}`}
                    onClick={() => setChosen(item)}
                    className={`cursor-pointer [&>td]:px-4 [&>td]:py-2.5 ${chosen?.id === item.id ? 'bg-[var(--surface2)]' : ''}`}
                  >
                    <td>
                      <p className="font-medium">{item.name}</p>
                      <p className="text-xs text-[var(--text3)]">
                        {[item.brand, item.model].filter(Boolean).join(' ') || '-'}
                      </p>
                    </td>
                    <td>{EQUIPMENT_CATEGORY_LABELS[item.category] ?? item.category}</td>
                    <td>
                      <ConditionBadge condition={item.condition} />
                    </td>
                    <td>{item.location || '-'}</td>
                    <td data-testid="next-maintenance">
                      <NextMaintenance date={item.next_maintenance} />
                    </td>
                    <td className="whitespace-nowrap text-right">
                      <IconButton title="Edit" onClick={() => setEditing(item)}>
                        <Pencil size={14} />
                      </IconButton>
                      <IconButton title="Hapus" tone="danger" onClick={() => void remove(item)}>
                        <Trash2 size={14} />
                      </IconButton>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
          <Pager
            page={page}
            pages={pagesOf(total, EQUIPMENT_PER_PAGE)}
            onPage={setPage}
            label={(p, n) => `Hal ${p}/${n}`}
          />
        </div>
        {chosen ? (
          <MaintenancePanel item={chosen} notify={show} onLogged={() => void load()} />
        ) : (
          <p className="rounded-xl border border-dashed border-[var(--border)] p-8 text-center text-sm text-[var(--text2)]">
            Pilih peralatan untuk melihat riwayat perawatan
          </p>
        )}
      </div>
      {editing && (
        <EquipmentFormDialog
          item={editing === 'new' ? null : editing}
          onClose={() => setEditing(null)}
          onDone={(text) => {
            show(text);
            if (text.startsWith('Error')) return;
            setEditing(null);
            void load();
          }}
        />
      )}
      {notice}
    </div>
  );
}
