// The screen "supplies": the outlet's operational consumables with their stock, minimum, price
// and supplier; the form, the signed stock adjustment and the delete confirmation.
import { useCallback, useState } from 'react';
import { PackageCheck, SlidersHorizontal } from 'lucide-react';
import { type ExcelRecord, exportSuppliesXlsx, SUPPLY_CATEGORY_LABELS } from '../../shared/excel';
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
  IconButton,
  ListBody,
  Pager,
  pagesOf,
  RowEditDelete,
  rupiah,
  useOutcomeNotice,
  usePagedList,
} from '../supply_kit';
import { deleteSupply, listSupplies, SUPPLIES_PER_PAGE } from './supplies_api';
import { StockDialog, SupplyFormDialog } from './supply_dialogs';
import type { SupplyItem } from './supply_rules';

const categoryLabel = (c: string) => SUPPLY_CATEGORY_LABELS[c] ?? c;

export function SuppliesPage() {
  // A list of the outlet in view: another outlet, or all of them, reads it again.
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('');
  const [editing, setEditing] = useState<SupplyItem | 'new' | null>(null);
  const [adjusting, setAdjusting] = useState<SupplyItem | null>(null);
  const { notice, show } = useOutcomeNotice(3000);
  const read = useCallback(() => listSupplies(page, search, category), [page, search, category, outletId, viewAll]);
  const { rows, total, loading, load } = usePagedList(read);

  const remove = async (item: SupplyItem) => {
    if (!(await confirmDelete('Hapus?', 'Tidak bisa dikembalikan'))) return;
    try {
      await deleteSupply(item.id);
    } catch {
      return;
    }
    show('Dihapus');
    void load();
  };

  const pages = pagesOf(total, SUPPLIES_PER_PAGE);
  return (
    <div className="flex min-h-full flex-col" data-screen="supplies">
      <PageHeader
        icon={<PackageCheck size={20} />}
        title="Supplies"
        subtitle={`${total} item terdaftar`}
        actions={
          <ListActions
            exportable={rows.length > 0}
            onExport={() => void exportWithNotice(show, () => exportSuppliesXlsx(rows as unknown as ExcelRecord[]))}
            addLabel="Tambah"
            onAdd={() => setEditing('new')}
          />
        }
      />
      <div className="flex flex-wrap gap-2 px-6 pt-4">
        <SearchBox
          className="min-w-56 flex-1"
          value={search}
          placeholder="Cari..."
          onChange={(v) => {
            setSearch(v);
            setPage(1);
          }}
        />
        <FilterSelect
          label="Kategori"
          all="Semua Kategori"
          options={SUPPLY_CATEGORY_LABELS}
          value={category}
          onChange={(v) => {
            setCategory(v);
            setPage(1);
          }}
        />
      </div>
      <div className="p-6">
        <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
          <table className="w-full text-sm">
            <thead className="bg-[var(--surface2)] text-left text-[var(--text2)]">
              <tr className="[&>th]:px-4 [&>th]:py-2.5">
                <th>Nama</th>
                <th>Kategori</th>
                <th>Supplier</th>
                <th>
                  <span className="inline-flex items-center gap-1">
                    Harga
                    <HelpPopover title="Harga">
                      Harga beli satu satuan perlengkapan operasional, bukan bahan resep.
                    </HelpPopover>
                  </span>
                </th>
                <th>
                  <span className="inline-flex items-center gap-1">
                    Stok
                    <HelpPopover title="Stok">
                      Stok diubah lewat &quot;Tambah&quot; dan &quot;Kurangi&quot;.
                    </HelpPopover>
                  </span>
                </th>
                <th>
                  <span className="inline-flex items-center gap-1">
                    Min
                    <HelpPopover title="Stok Minimum">
                      Di bawah angka ini perlengkapan ditandai untuk dipesan ulang.
                    </HelpPopover>
                  </span>
                </th>
                <th />
              </tr>
            </thead>
            <ListBody loading={loading} count={rows.length} columns={7} empty="Belum ada data">
              {rows.map((item) => (
                <tr key={item.id} data-testid={`supply-${item.id}`} className="[&>td]:px-4 [&>td]:py-2.5">
                  <td>
                    <span className="inline-flex items-center gap-2 font-medium">
                      {item.is_low_stock && (
                        <span className="h-2 w-2 rounded-full bg-red-500" data-testid="low-stock" title="Stok rendah" />
                      )}
                      {item.name}
                    </span>
                  </td>
                  <td>{categoryLabel(item.category)}</td>
                  <td>{item.supplier_name || '-'}</td>
                  <td>
                    {rupiah(item.cost_per_unit)}/{item.unit}
                  </td>
                  <td data-testid="stock">
                    {item.current_stock} {item.unit}
                  </td>
                  <td>{item.min_stock}</td>
                  <td className="whitespace-nowrap text-right">
                    <IconButton title="Sesuaikan Stok" onClick={() => setAdjusting(item)}>
                      <SlidersHorizontal size={14} />
                    </IconButton>
                    <RowEditDelete onEdit={() => setEditing(item)} onDelete={() => void remove(item)} />
                  </td>
                </tr>
              ))}
            </ListBody>
          </table>
          <Pager page={page} pages={pages} onPage={setPage} />
        </div>
      </div>
      {editing && (
        <SupplyFormDialog
          item={editing === 'new' ? null : editing}
          onClose={() => setEditing(null)}
          onDone={afterWrite(show, () => {
            setEditing(null);
            void load();
          })}
        />
      )}
      {adjusting && (
        <StockDialog
          item={adjusting}
          onClose={() => setAdjusting(null)}
          onDone={afterWrite(show, () => {
            setAdjusting(null);
            void load();
          })}
        />
      )}
      {notice}
    </div>
  );
}
