// The screen "products": the organisation's catalogue page by page, with its form, the delete
// dialog and the CSV of the shown page. Every change passes the approval gate first.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Package, Pencil, Plus, RotateCcw, Trash2 } from 'lucide-react';
import { useSyncStore } from '../local-data';
import { serverErrorText } from '../shared/approval/approval_api';
import { saveCsvFileWithToast } from '../shared/files/save_csv_file';
import { requireApproval } from '../ui/approval/require_approval';
import { EmptyState } from '../ui/empty_state';
import { LastSyncBadge } from '../ui/last_sync_badge';
import { ModalFrame } from '../ui/modal_frame';
import { formatCurrency } from '../ui/money_format';
import { PageHeader } from '../ui/page_header';
import {
  type Category,
  deleteProduct,
  listCategories,
  listProducts,
  type Page,
  type Product,
  PRODUCTS_PER_PAGE,
  updateProduct,
} from './catalogue_api';
import { ProductForm } from './product_form';
import { firstVariant, isActive, marginPercent, PRODUCT_CSV_HEADERS, productCsvRows } from './product_rules';
import { ExportButton, ProductPhoto, SearchBox } from './controls';
import { Pager } from './pager';

const SEARCH_SETTLE_MS = 400;
const EMPTY: Page<Product> = { data: [], total: 0, page: 1, total_pages: 1 };

const iconButton = 'rounded-lg p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)]';

export function ProductsPage() {
  const lastSyncAt = useSyncStore((s) => s.lastSyncAt);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [query, setQuery] = useState('');
  const [list, setList] = useState<Page<Product>>(EMPTY);
  const [categories, setCategories] = useState<Category[]>([]);
  const [loading, setLoading] = useState(true);
  const [serial, setSerial] = useState(0);
  const [editing, setEditing] = useState<Product | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<Product | null>(null);
  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    const t = setTimeout(() => {
      setQuery(search.trim());
      setPage(1);
    }, SEARCH_SETTLE_MS);
    return () => clearTimeout(t);
  }, [search]);

  useEffect(() => {
    let live = true;
    setLoading(true);
    Promise.all([listProducts(page, query), listCategories()])
      .then(([products, cats]) => {
        if (!live) return;
        setList(products);
        setCategories(cats);
      })
      .catch(() => undefined)
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [page, query, serial]);

  const reactivate = async (p: Product) => {
    if (!(await requireApproval({ surface: 'products.activate', action: 'mengaktifkan produk' }))) return;
    try {
      await updateProduct(p.id, { is_active: true });
      toast.success(`"${p.name}" diaktifkan kembali`);
      setDeleting(null);
      reload();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal mengaktifkan');
    }
  };

  const remove = async (p: Product, permanent: boolean) => {
    const action = permanent ? 'menghapus produk permanen' : 'menonaktifkan produk';
    if (!(await requireApproval({ surface: 'products.delete', action }))) return;
    try {
      await deleteProduct(p.id, permanent);
      toast.success(permanent ? 'Dihapus permanen' : 'Dinonaktifkan');
      setDeleting(null);
      reload();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    }
  };

  const exportCsv = async () => {
    if (list.data.length === 0) {
      toast.error('Tidak ada data');
      return;
    }
    if (!(await requireApproval({ surface: 'products.export', action: 'mengekspor data produk' }))) return;
    await saveCsvFileWithToast('produk_export.csv', PRODUCT_CSV_HEADERS, productCsvRows(list.data));
  };

  const rows = list.data;
  return (
    <div className="flex min-h-full flex-col" data-screen="products">
      <PageHeader
        icon={<Package size={20} />}
        title="Kelola Produk"
        subtitle={`${list.total} produk`}
        actions={
          <>
            <LastSyncBadge lastSyncAt={lastSyncAt} />
            <ExportButton onClick={() => void exportCsv()} />
            <button
              type="button"
              data-tour="products-add"
              onClick={() => setEditing(null)}
              className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
            >
              <Plus size={16} />
              Tambah
            </button>
          </>
        }
      />
      <div className="space-y-3 p-6">
        <SearchBox value={search} placeholder="Cari produk..." onChange={setSearch} className="max-w-sm" />
        {!loading && rows.length === 0 ? (
          <EmptyState
            icon={<Package size={48} />}
            title="Belum ada produk"
            description="Mulai dengan menambah produk kasir favorit pelanggan Anda."
            primaryAction={{
              label: 'Tambah Produk Pertama',
              icon: <Plus size={16} />,
              onClick: () => setEditing(null),
            }}
          />
        ) : (
          <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
            <table className="w-full text-sm [&_td]:px-4 [&_td]:py-2.5 [&_th]:px-4 [&_th]:py-2.5">
              <thead className="bg-[var(--surface2)] text-left text-xs font-semibold uppercase tracking-wide text-[var(--text2)]">
                <tr>
                  <th>#</th>
                  <th>Produk</th>
                  <th>Kategori</th>
                  <th>Harga</th>
                  <th>Harga Online</th>
                  <th>HPP</th>
                  <th>Status</th>
                  <th>Aksi</th>
                </tr>
              </thead>
              <tbody className="divide-y divide-[var(--border)]">
                {loading
                  ? Array.from({ length: 5 }, (_, i) => (
                      <tr key={i} data-testid="product-placeholder">
                        <td colSpan={8}>
                          <div className="h-8 animate-pulse rounded bg-[var(--surface2)]" />
                        </td>
                      </tr>
                    ))
                  : rows.map((p, i) => (
                      <ProductRow
                        key={p.id}
                        product={p}
                        number={(list.page - 1) * PRODUCTS_PER_PAGE + i + 1}
                        onReactivate={() => void reactivate(p)}
                        onEdit={() => setEditing(p)}
                        onDelete={() => setDeleting(p)}
                      />
                    ))}
              </tbody>
            </table>
          </div>
        )}
        <Pager page={page} totalPages={list.total_pages} onPage={setPage} />
      </div>
      {editing !== undefined && (
        <ProductForm
          product={editing}
          categories={categories}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            reload();
          }}
        />
      )}
      {deleting && (
        <DeleteDialog
          product={deleting}
          onCancel={() => setDeleting(null)}
          onDeactivate={() => void remove(deleting, false)}
          onReactivate={() => void reactivate(deleting)}
          onDelete={() => void remove(deleting, true)}
        />
      )}
    </div>
  );
}

function ProductRow({
  product: p,
  number,
  onReactivate,
  onEdit,
  onDelete,
}: {
  product: Product;
  number: number;
  onReactivate: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const v = firstVariant(p);
  const active = isActive(p);
  const margin = v ? marginPercent(v.price, v.cost) : null;
  const online = Number(v?.online_price ?? 0);
  return (
    <tr data-testid={`product-${p.id}`}>
      <td className="text-[var(--text3)]">{number}</td>
      <td>
        <div className="flex items-center gap-3">
          <ProductPhoto path={p.image_url} size="row" />
          <div className="min-w-0">
            <p className="font-medium">{p.name}</p>
            {v?.sku && <p className="text-xs text-[var(--text3)]">SKU: {v.sku}</p>}
          </div>
        </div>
      </td>
      <td>{p.category_name || '—'}</td>
      <td>{v ? formatCurrency(Number(v.price ?? 0)) : '—'}</td>
      <td>{v && online !== 0 ? formatCurrency(online) : '—'}</td>
      <td>
        {v ? (
          <>
            {formatCurrency(Number(v.cost ?? 0))}
            {margin !== null && <span className="ml-1 text-xs text-[var(--text3)]">({margin}%)</span>}
          </>
        ) : (
          '—'
        )}
      </td>
      <td>
        {active ? (
          <span className="rounded-full bg-emerald-100 px-2 py-0.5 text-xs font-medium text-emerald-700">Aktif</span>
        ) : (
          <button
            type="button"
            title="Klik untuk mengaktifkan kembali"
            onClick={onReactivate}
            className="rounded-full bg-slate-200 px-2 py-0.5 text-xs font-medium text-slate-600"
          >
            Nonaktif
          </button>
        )}
      </td>
      <td>
        <div className="flex gap-1">
          {!active && (
            <button
              type="button"
              title="Aktifkan kembali"
              aria-label="Aktifkan kembali"
              onClick={onReactivate}
              className={iconButton}
            >
              <RotateCcw size={16} />
            </button>
          )}
          <button type="button" title="Edit" aria-label="Edit" onClick={onEdit} className={iconButton}>
            <Pencil size={16} />
          </button>
          <button type="button" title="Hapus" aria-label="Hapus" onClick={onDelete} className={iconButton}>
            <Trash2 size={16} />
          </button>
        </div>
      </td>
    </tr>
  );
}

function DeleteDialog({
  product,
  onCancel,
  onDeactivate,
  onReactivate,
  onDelete,
}: {
  product: Product;
  onCancel: () => void;
  onDeactivate: () => void;
  onReactivate: () => void;
  onDelete: () => void;
}) {
  const active = isActive(product);
  return (
    <ModalFrame labelledBy="product-delete-title" backdropTestId="product-delete-backdrop" onDismiss={onCancel}>
      <div className="space-y-4 p-6">
        <h2 id="product-delete-title" className="text-lg font-semibold">
          {active ? `Hapus "${product.name}"?` : `"${product.name}" sedang nonaktif`}
        </h2>
        <div className="flex flex-wrap justify-end gap-2">
          <button
            type="button"
            onClick={onCancel}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
          >
            Batal
          </button>
          <button
            type="button"
            onClick={active ? onDeactivate : onReactivate}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm font-semibold"
          >
            {active ? 'Nonaktifkan' : 'Aktifkan Kembali'}
          </button>
          <button
            type="button"
            onClick={onDelete}
            className="rounded-lg bg-[var(--danger)] px-4 py-2 text-sm font-semibold text-white"
          >
            Hapus Permanen
          </button>
        </div>
      </div>
    </ModalFrame>
  );
}
