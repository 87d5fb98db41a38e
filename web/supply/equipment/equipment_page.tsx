// The screen "equipment": the outlet's equipment as assets, with the chosen item's maintenance
// panel beside the table.
import { useCallback, useState } from 'react';
import { AlertTriangle, Wrench } from 'lucide-react';
import { api } from '../../cloud/api';
import {
  EQUIPMENT_CATEGORY_LABELS,
  EQUIPMENT_CONDITION_LABELS,
  equipmentLogsByName,
  type ExcelRecord,
  exportEquipmentXlsx,
} from '../../shared/excel';
import { useAuthStore } from '../../cloud/auth_store';
import { HelpPopover } from '../../ui/help_popover';
import { PageHeader } from '../../ui/page_header';
import { SearchBox } from '../../ui/page_controls';
import {
  afterWrite,
  confirmDelete,
  exportWithNotice,
  FilterSelect,
  ListActions,
  ListBody,
  Pager,
  pagesOf,
  RowEditDelete,
  useOutcomeNotice,
  usePagedList,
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
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('');
  const [condition, setCondition] = useState('');
  const [chosen, setChosen] = useState<EquipmentItem | null>(null);
  const [editing, setEditing] = useState<EquipmentItem | 'new' | null>(null);
  const { notice, show } = useOutcomeNotice(3500);
  const read = useCallback(
    () => listEquipment(page, search, category, condition),
    [page, search, category, condition, outletId, viewAll],
  );
  const { rows, total, loading, load } = usePagedList(read);

  // The panel belongs to an item of the outlet that was in view, and follows its reloaded row.
  const [shownFor, setShownFor] = useState({ outletId, viewAll });
  if (shownFor.outletId !== outletId || shownFor.viewAll !== viewAll) {
    setShownFor({ outletId, viewAll });
    setChosen(null);
  }
  const shown = chosen && (rows.find((r) => r.id === chosen.id) ?? chosen);

  const filter = (set: (v: string) => void) => (v: string) => {
    set(v);
    setPage(1);
  };

  const remove = async (item: EquipmentItem) => {
    if (!(await confirmDelete('Hapus Peralatan?', 'Data dan riwayat perawatan akan dihapus'))) return;
    try {
      await deleteEquipment(item.id);
    } catch {
      return;
    }
    show('Dihapus');
    setChosen((c) => (c?.id === item.id ? null : c));
    void load();
  };

  const exportRows = () => {
    const items = rows as unknown as ExcelRecord[];
    return exportWithNotice(show, async () => exportEquipmentXlsx(items, await equipmentLogsByName(api, items)));
  };

  const headCell = 'px-4 py-2.5';
  return (
    <div className="flex min-h-full flex-col" data-screen="equipment">
      <PageHeader
        icon={<Wrench size={20} />}
        title="Peralatan"
        subtitle={`${total} peralatan terdaftar`}
        actions={
          <ListActions
            exportable={rows.length > 0}
            onExport={() => void exportRows()}
            addLabel="Tambah"
            onAdd={() => setEditing('new')}
          />
        }
      />
      <div className="flex flex-wrap gap-2 px-6 pt-4">
        <SearchBox
          className="min-w-56 flex-1"
          value={search}
          placeholder="Cari peralatan..."
          onChange={filter(setSearch)}
        />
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
            <ListBody loading={loading} count={rows.length} columns={6} empty="Belum ada data">
              {rows.map((item) => (
                <tr
                  key={item.id}
                  data-testid={`equipment-${item.id}`}
                  onClick={() => setChosen(item)}
                  className={`cursor-pointer [&>td]:px-4 [&>td]:py-2.5 ${shown?.id === item.id ? 'bg-[var(--surface2)]' : ''}`}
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
                    <RowEditDelete onEdit={() => setEditing(item)} onDelete={() => void remove(item)} />
                  </td>
                </tr>
              ))}
            </ListBody>
          </table>
          <Pager
            page={page}
            pages={pagesOf(total, EQUIPMENT_PER_PAGE)}
            onPage={setPage}
            label={(p, n) => `Hal ${p}/${n}`}
          />
        </div>
        {shown ? (
          <MaintenancePanel item={shown} notify={show} onLogged={() => void load()} />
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
          onDone={afterWrite(show, () => {
            setEditing(null);
            void load();
          })}
        />
      )}
      {notice}
    </div>
  );
}
