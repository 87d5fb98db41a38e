// The screen "ingredients": the outlet's raw materials with their stock and value, their
// movement history and their categories.
import { BookOpen, Layers, Pencil, Plus, Search, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useAuthStore } from '../../cloud/auth_store';
import { type ExcelRecord, exportIngredientsXlsx } from '../../shared/excel';
import { useScreenStore } from '../../shared/screen_store';
import { openConfirmModal } from '../../ui/confirm_modal';
import { HelpPopover } from '../../ui/help_popover';
import { PageHeader } from '../../ui/page_header';
import { notify, notifyFailure } from '../documents/notice';
import { IngredientFormDialog, StockDialog } from './ingredient_dialogs';
import { CategoriesTab, CategoryDialog, HistoryTab } from './ingredient_tabs';
import {
  deleteIngredient,
  type Ingredient,
  type IngredientCategory,
  type IngredientMovement,
  listCategories,
  listIngredients,
  listMovements,
  type NamedRecord,
  supplierNames,
} from './ingredients_api';

const PER_PAGE = 20;
type Tab = 'list' | 'history' | 'categories';
const TABS: [Tab, string][] = [
  ['list', 'Daftar'],
  ['history', 'Riwayat Stok'],
  ['categories', 'Kategori'],
];

const headerButton =
  'inline-flex items-center gap-1 rounded-lg px-3 py-2 text-sm font-semibold disabled:cursor-not-allowed disabled:opacity-50';
const rp = (n: number | null | undefined) => `Rp ${Number(n ?? 0).toLocaleString('id-ID')}`;

function Pager({ page, total, onPage }: { page: number; total: number; onPage(p: number): void }) {
  const pages = Math.max(1, Math.ceil(total / PER_PAGE));
  if (pages <= 1) return null;
  return (
    <div className="mt-3 flex items-center justify-end gap-2 text-sm">
      <button
        type="button"
        disabled={page <= 1}
        className="rounded px-2 py-1 disabled:opacity-40"
        onClick={() => onPage(page - 1)}
      >
        Prev
      </button>
      <span>{`Halaman ${page} dari ${pages}`}</span>
      <button
        type="button"
        disabled={page >= pages}
        className="rounded px-2 py-1 disabled:opacity-40"
        onClick={() => onPage(page + 1)}
      >
        Next
      </button>
    </div>
  );
}

function HeaderCell({ label, help }: { label: string; help?: string }) {
  return (
    <th className="px-2 py-2">
      <span className="inline-flex items-center gap-1">
        {label}
        {help && <HelpPopover title={label}>{help}</HelpPopover>}
      </span>
    </th>
  );
}

export function IngredientsPage() {
  const outletId = useAuthStore((s) => s.outletId);
  const [tab, setTab] = useState<Tab>('list');
  const [rows, setRows] = useState<Ingredient[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [lowStock, setLowStock] = useState(false);
  const [loading, setLoading] = useState(false);
  const [categories, setCategories] = useState<IngredientCategory[]>([]);
  const [suppliers, setSuppliers] = useState<NamedRecord[]>([]);
  const [movements, setMovements] = useState<IngredientMovement[]>([]);
  const [movementTotal, setMovementTotal] = useState(0);
  const [movementPage, setMovementPage] = useState(1);
  const [historyOpened, setHistoryOpened] = useState(false);
  const [form, setForm] = useState<Ingredient | 'new' | null>(null);
  const [stock, setStock] = useState<{ material: Ingredient; preset: string } | null>(null);
  const [category, setCategory] = useState<IngredientCategory | 'new' | null>(null);
  const generation = useRef(0);

  const load = useCallback(async () => {
    const asked = ++generation.current;
    setLoading(true);
    try {
      const got = await listIngredients({ page, search, lowStock, categoryId });
      if (asked !== generation.current) return;
      setRows(got.data);
      setTotal(got.total);
    } catch {
      // The list keeps its rows.
    } finally {
      if (asked === generation.current) setLoading(false);
    }
  }, [page, search, lowStock, categoryId]);

  const loadCategories = useCallback(
    () =>
      listCategories()
        .then(setCategories)
        .catch(() => undefined),
    [],
  );
  const loadMovements = useCallback(
    () =>
      listMovements(movementPage)
        .then((got) => {
          setMovements(got.data);
          setMovementTotal(got.total);
        })
        .catch(() => undefined),
    [movementPage],
  );

  useEffect(() => {
    void load();
  }, [load, outletId]);
  useEffect(() => {
    void loadCategories();
    void supplierNames()
      .then(setSuppliers)
      .catch(() => undefined);
  }, [loadCategories, outletId]);
  useEffect(() => {
    if (tab !== 'history') return;
    setHistoryOpened(true);
    void loadMovements();
  }, [tab, loadMovements, outletId]);

  const filter = (change: () => void) => {
    change();
    setPage(1);
  };

  const remove = async (m: Ingredient) => {
    const ok = await openConfirmModal({
      title: 'Hapus Bahan Baku?',
      message: 'Data tidak bisa dikembalikan',
      confirmText: 'Hapus',
      cancelText: 'Batal',
      tone: 'danger',
    });
    if (!ok) return;
    try {
      await deleteIngredient(m.id);
      notify('Dihapus');
      await load();
    } catch (e) {
      notifyFailure(e);
    }
  };

  const exportRows = async () => {
    notify('Mengekspor Excel...');
    try {
      const ok = await exportIngredientsXlsx(
        rows as unknown as ExcelRecord[],
        historyOpened ? (movements as unknown as ExcelRecord[]) : undefined,
      );
      notify(ok ? 'Excel berhasil diekspor' : 'Error: Gagal ekspor');
    } catch {
      // The notice above runs out by itself.
    }
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="ingredients">
      <PageHeader
        icon={<Layers size={20} />}
        title="Bahan Baku"
        subtitle={`${total} bahan baku terdaftar`}
        actions={
          <div className="flex gap-2">
            {/* The recipes use these materials and have no menu entry of their own. */}
            <button
              type="button"
              className={`${headerButton} border border-[var(--border-default)]`}
              onClick={() => useScreenStore.getState().setScreen('recipes')}
            >
              <BookOpen size={16} /> Resep
            </button>
            <button
              type="button"
              className={`${headerButton} border border-[var(--border-default)]`}
              disabled={rows.length === 0}
              onClick={() => void exportRows()}
            >
              Ekspor Excel
            </button>
            {tab === 'categories' && (
              <button
                type="button"
                className={`${headerButton} bg-[var(--accent)] text-white`}
                onClick={() => setCategory('new')}
              >
                <Plus size={16} /> Kategori
              </button>
            )}
            {tab === 'list' && (
              <button
                type="button"
                data-tour="ingredients-add"
                className={`${headerButton} bg-[var(--accent)] text-white`}
                onClick={() => setForm('new')}
              >
                <Plus size={16} /> Tambah Bahan
              </button>
            )}
          </div>
        }
      />
      <div className="flex gap-1 border-b border-[var(--border)] px-6" role="tablist">
        {TABS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            onClick={() => setTab(id)}
            className={`border-b-2 px-3 py-2 text-sm font-semibold ${
              tab === id ? 'border-[var(--accent)] text-[var(--accent)]' : 'border-transparent text-[var(--text2)]'
            }`}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="flex-1 p-6">
        {tab === 'list' && (
          <>
            <div className="mb-3 flex flex-wrap items-center gap-2">
              <label className="flex flex-1 items-center gap-2 rounded-lg border border-[var(--border-default)] px-2 py-1.5">
                <Search size={16} className="text-[var(--text3)]" />
                <input
                  aria-label="Cari bahan"
                  placeholder="Cari bahan..."
                  value={search}
                  onChange={(e) => filter(() => setSearch(e.target.value))}
                  className="w-full bg-transparent text-sm outline-none"
                />
              </label>
              <select
                aria-label="Kategori"
                value={categoryId}
                onChange={(e) => filter(() => setCategoryId(e.target.value))}
                className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 py-1.5 text-sm"
              >
                <option value="">Semua Kategori</option>
                {categories.map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.name}
                  </option>
                ))}
              </select>
              <button
                type="button"
                aria-pressed={lowStock}
                onClick={() => filter(() => setLowStock(!lowStock))}
                className={`rounded-lg px-3 py-1.5 text-sm font-semibold ${
                  lowStock ? 'bg-red-600 text-white' : 'border border-[var(--border-default)]'
                }`}
              >
                Stok Rendah
              </button>
            </div>
            {loading && rows.length === 0 ? (
              <p className="text-sm text-[var(--text2)]">Memuat...</p>
            ) : rows.length === 0 ? (
              <p className="py-16 text-center text-[var(--text2)]">Belum ada bahan baku</p>
            ) : (
              <table className="w-full text-sm">
                <thead className="text-left text-xs text-[var(--text2)]">
                  <tr>
                    <HeaderCell label="Bahan" />
                    <HeaderCell label="Kategori" />
                    <HeaderCell label="Supplier" />
                    <HeaderCell label="Harga/Unit" help="Harga pokok (harga beli) per satuan, bukan harga jual." />
                    <HeaderCell label="Stok" help="Jumlah bahan yang ada sekarang, dalam satuannya." />
                    <HeaderCell label="Min" help="Stok minimum: di bawahnya bahan ditandai untuk dipesan lagi." />
                    <HeaderCell label="Nilai Stok" help="Nilai Stok = Stok × Harga/Unit" />
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {rows.map((m) => (
                    <tr key={m.id} data-testid={`ingredient-${m.id}`} className="border-t border-[var(--border)]">
                      <td className="px-2 py-2">
                        <p className="flex items-center gap-1 font-semibold">
                          {m.is_low_stock && (
                            <span className="h-2 w-2 rounded-full bg-red-500" aria-label="Stok rendah" />
                          )}
                          {m.name}
                        </p>
                        {m.sku && <p className="text-xs text-[var(--text2)]">SKU: {m.sku}</p>}
                      </td>
                      <td className="px-2 py-2">{m.category_name || '-'}</td>
                      <td className="px-2 py-2">{m.supplier_name || '-'}</td>
                      <td className="px-2 py-2">{`${rp(m.cost_per_unit)}/${m.unit ?? ''}`}</td>
                      <td className="px-2 py-2" data-testid="stock">{`${m.current_stock} ${m.unit ?? ''}`}</td>
                      <td className="px-2 py-2">{m.min_stock}</td>
                      <td className="px-2 py-2">{rp(m.stock_value)}</td>
                      <td className="px-2 py-2">
                        <div className="flex flex-wrap justify-end gap-1">
                          <button
                            type="button"
                            onClick={() => setStock({ material: m, preset: 'receive' })}
                            className="rounded-md bg-green-50 px-2 py-1 text-xs font-semibold text-green-700"
                          >
                            Terima Stok
                          </button>
                          <button
                            type="button"
                            onClick={() => setStock({ material: m, preset: 'use' })}
                            className="rounded-md bg-orange-50 px-2 py-1 text-xs font-semibold text-orange-700"
                          >
                            Pakai Stok
                          </button>
                          <button
                            type="button"
                            aria-label={`Edit ${m.name}`}
                            onClick={() => setForm(m)}
                            className="rounded p-1"
                          >
                            <Pencil size={14} />
                          </button>
                          <button
                            type="button"
                            aria-label={`Hapus ${m.name}`}
                            onClick={() => void remove(m)}
                            className="rounded p-1 text-red-600"
                          >
                            <Trash2 size={14} />
                          </button>
                        </div>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            )}
            <Pager page={page} total={total} onPage={setPage} />
          </>
        )}
        {tab === 'history' && (
          <>
            <HistoryTab movements={movements} />
            <Pager page={movementPage} total={movementTotal} onPage={setMovementPage} />
          </>
        )}
        {tab === 'categories' && (
          <CategoriesTab categories={categories} onEdit={setCategory} onChanged={() => void loadCategories()} />
        )}
      </div>
      {form && (
        <IngredientFormDialog
          editing={form === 'new' ? null : form}
          categories={categories}
          suppliers={suppliers}
          onClose={() => setForm(null)}
          onSaved={() => {
            setForm(null);
            void load();
          }}
        />
      )}
      {stock && (
        <StockDialog
          material={stock.material}
          preset={stock.preset}
          onClose={() => setStock(null)}
          onSaved={() => {
            setStock(null);
            void load();
            if (historyOpened) void loadMovements();
          }}
        />
      )}
      {category && (
        <CategoryDialog
          editing={category === 'new' ? null : category}
          onClose={() => setCategory(null)}
          onSaved={() => {
            setCategory(null);
            void loadCategories();
          }}
        />
      )}
    </div>
  );
}
