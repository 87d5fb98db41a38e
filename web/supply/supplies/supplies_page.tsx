// The screen "supplies": the outlet's operational consumables with their stock, minimum, price
// and supplier; the form, the signed stock adjustment and the delete confirmation.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Download, PackageCheck, Pencil, Plus, SlidersHorizontal, Trash2 } from 'lucide-react';
import { type ExcelRecord, exportSuppliesXlsx, SUPPLY_CATEGORY_LABELS } from '../../shared/excel';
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
  rupiah,
  SearchField,
  secondaryButton,
  useOutcomeNotice,
} from '../supply_kit';
import { deleteSupply, listSupplies, SUPPLIES_PER_PAGE } from './supplies_api';
import { StockDialog, SupplyFormDialog } from './supply_dialogs';
import type { SupplyItem } from './supply_rules';

const categoryLabel = (c: string) => SUPPLY_CATEGORY_LABELS[c] ?? c;

export function SuppliesPage() {
  // A list of the outlet in view: another outlet, or all of them, reads it again.
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);
  const [rows, setRows] = useState<SupplyItem[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('');
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState<SupplyItem | 'new' | null>(null);
  const [adjusting, setAdjusting] = useState<SupplyItem | null>(null);
  const { notice, show } = useOutcomeNotice(3000);
  const generation = useRef(0);

  const load = useCallback(async () => {
    const asked = ++generation.current;
    setLoading(true);
    try {
      const list = await listSupplies(page, search, category);
      if (asked !== generation.current) return;
      setRows(list.rows);
      setTotal(list.total);
    } catch {
      // A failed load keeps what the page showed.
    } finally {
      if (asked === generation.current) setLoading(false);
    }
  }, [page, search, category, outletId, viewAll]);

  useEffect(() => {
    void load();
  }, [load]);

  const remove = async (item: SupplyItem) => {
    const ok = await openConfirmModal({
      title: 'Hapus?',
      message: 'Tidak bisa dikembalikan',
      confirmText: 'Hapus',
      cancelText: 'Batal',
      tone: 'danger',
    });
    if (!ok) return;
    try {
      await deleteSupply(item.id);
    } catch {
      return;
    }
    show('Dihapus');
    void load();
  };

  const exportRows = async () => {
    show('Mengekspor Excel...');
    try {
      show(
        (await exportSuppliesXlsx(rows as unknown as ExcelRecord[]))
          ? 'Excel berhasil diekspor'
          : 'Error: Gagal ekspor',
      );
    } catch {
      // The workbook could not be built; the notice runs out on its own.
    }
  };

  const pages = pagesOf(total, SUPPLIES_PER_PAGE);
  return (
    <div className="flex min-h-full flex-col" data-screen="supplies">
      <PageHeader
        icon={<PackageCheck size={20} />}
        title="Supplies"
        subtitle={`${total} item terdaftar`}
        actions={
          <div className="flex gap-2">
            <button type="button" className={secondaryButton} disabled={rows.length === 0} onClick={exportRows}>
              <Download size={16} /> Ekspor Excel
            </button>
            <button type="button" className={primaryButton} onClick={() => setEditing('new')}>
              <Plus size={16} /> Tambah
            </button>
          </div>
        }
      />
      <div className="flex flex-wrap gap-2 px-6 pt-4">
        <SearchField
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
            <tbody className="divide-y divide-[var(--border)]">
              {loading ? (
                <tr>
                  <td colSpan={7} className="py-10 text-center text-[var(--text2)]">
                    Memuat...
                  </td>
                </tr>
              ) : rows.length === 0 ? (
                <tr>
                  <td colSpan={7} className="py-10 text-center text-[var(--text2)]">
                    Belum ada data
                  </td>
                </tr>
              ) : (
                rows.map((item) => (
                  <tr key={item.id} data-testid={`supply-${item.id}`} className="[&>td]:px-4 [&>td]:py-2.5">
                    <td>
                      <span className="inline-flex items-center gap-2 font-medium">
                        {item.is_low_stock && (
                          <span
                            className="h-2 w-2 rounded-full bg-red-500"
                            data-testid="low-stock"
                            title="Stok rendah"
                          />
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
          <Pager page={page} pages={pages} onPage={setPage} />
        </div>
      </div>
      {editing && (
        <SupplyFormDialog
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
      {adjusting && (
        <StockDialog
          item={adjusting}
          onClose={() => setAdjusting(null)}
          onDone={(text) => {
            show(text);
            if (text.startsWith('Error')) return;
            setAdjusting(null);
            void load();
          }}
        />
      )}
      {notice}
    </div>
  );
}
