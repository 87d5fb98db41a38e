// The screen "suppliers": the outlet's suppliers with their terms and what was bought from each,
// the form, the delete confirmation, and the copy of master data from another outlet for users
// who may see every outlet.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Building2, Copy, Download, Pencil, Plus, Trash2 } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { canViewAllOutlets } from '../../cloud/can_view_all_outlets';
import { type ExcelRecord, exportSuppliersXlsx } from '../../shared/excel';
import { openConfirmModal } from '../../ui/confirm_modal';
import { HelpPopover } from '../../ui/help_popover';
import { PageHeader } from '../../ui/page_header';
import {
  failureText,
  IconButton,
  Pager,
  pagesOf,
  primaryButton,
  rupiah,
  SearchField,
  secondaryButton,
  useOutcomeNotice,
} from '../supply_kit';
import { CopyDialog, SupplierFormDialog } from './supplier_dialogs';
import { type Supplier, termLabel } from './supplier_rules';
import { deleteSupplier, listSuppliers, SUPPLIERS_PER_PAGE } from './suppliers_api';

function Head({ label, help }: { label: string; help?: string }) {
  return (
    <th className="px-4 py-2.5">
      <span className="inline-flex items-center gap-1">
        {label}
        {help && <HelpPopover title={label}>{help}</HelpPopover>}
      </span>
    </th>
  );
}

export function SuppliersPage() {
  // A list of the outlet in view: another outlet, or all of them, reads it again.
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);
  const user = useAuthStore((s) => s.user);
  const [rows, setRows] = useState<Supplier[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState<Supplier | 'new' | null>(null);
  const [copying, setCopying] = useState(false);
  const { notice, show } = useOutcomeNotice(3000);
  const generation = useRef(0);

  const load = useCallback(async () => {
    const asked = ++generation.current;
    setLoading(true);
    try {
      const list = await listSuppliers(page, search);
      if (asked !== generation.current) return;
      setRows(list.rows);
      setTotal(list.total);
    } catch {
      // A failed load keeps what the page showed.
    } finally {
      if (asked === generation.current) setLoading(false);
    }
  }, [page, search, outletId, viewAll]);

  useEffect(() => {
    void load();
  }, [load]);

  const remove = async (s: Supplier) => {
    const ok = await openConfirmModal({
      title: 'Hapus Supplier?',
      message: 'Data tidak bisa dikembalikan',
      confirmText: 'Hapus',
      cancelText: 'Batal',
      tone: 'danger',
    });
    if (!ok) return;
    try {
      await deleteSupplier(s.id);
      show('Supplier dihapus');
      void load();
    } catch (e) {
      show(failureText(e));
    }
  };

  const exportRows = async () => {
    show('Mengekspor Excel...');
    try {
      show(
        (await exportSuppliersXlsx(rows as unknown as ExcelRecord[]))
          ? 'Excel berhasil diekspor'
          : 'Error: Gagal ekspor',
      );
    } catch {
      // The workbook could not be built; the notice runs out on its own.
    }
  };

  const pages = pagesOf(total, SUPPLIERS_PER_PAGE);
  return (
    <div className="flex min-h-full flex-col" data-screen="suppliers">
      <PageHeader
        icon={<Building2 size={20} />}
        title="Supplier"
        subtitle={`${total} supplier terdaftar`}
        actions={
          <div className="flex gap-2">
            {canViewAllOutlets(user) && (
              <button type="button" className={secondaryButton} onClick={() => setCopying(true)}>
                <Copy size={16} /> Salin dari Outlet
              </button>
            )}
            <button
              type="button"
              className={secondaryButton}
              disabled={rows.length === 0}
              onClick={() => void exportRows()}
            >
              <Download size={16} /> Ekspor Excel
            </button>
            <button type="button" className={primaryButton} onClick={() => setEditing('new')}>
              <Plus size={16} /> Tambah Supplier
            </button>
          </div>
        }
      />
      <div className="flex px-6 pt-4">
        <SearchField
          value={search}
          placeholder="Cari nama, kontak, telepon..."
          onChange={(v) => {
            setSearch(v);
            setPage(1);
          }}
        />
      </div>
      <div className="p-6">
        <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
          <table className="w-full text-sm">
            <thead className="bg-[var(--surface2)] text-left text-[var(--text2)]">
              <tr>
                <Head label="Nama" />
                <Head label="Kontak" />
                <Head label="Kota" />
                <Head
                  label="Terms"
                  help="COD: dibayar saat barang diterima. Net n: dibayar paling lambat n hari setelah barang diterima."
                />
                <Head label="Total PO" help="Jumlah purchase order ke supplier ini yang tidak dibatalkan." />
                <Head label="Total Belanja" help="Jumlah nilai purchase order ke supplier ini yang tidak dibatalkan." />
                <Head label="Bahan" />
                <th />
              </tr>
            </thead>
            <tbody className="divide-y divide-[var(--border)]">
              {loading ? (
                <tr>
                  <td colSpan={8} className="py-10 text-center text-[var(--text2)]">
                    Memuat...
                  </td>
                </tr>
              ) : rows.length === 0 ? (
                <tr>
                  <td colSpan={8} className="py-10 text-center text-[var(--text2)]">
                    Belum ada supplier
                  </td>
                </tr>
              ) : (
                rows.map((s) => (
                  <tr key={s.id} data-testid={`supplier-${s.id}`} className="[&>td]:px-4 [&>td]:py-2.5">
                    <td>
                      <p className="font-medium">{s.name}</p>
                      {s.contact_person && <p className="text-xs text-[var(--text3)]">{s.contact_person}</p>}
                    </td>
                    <td>
                      <p>{s.phone}</p>
                      <p className="text-xs text-[var(--text3)]">{s.email}</p>
                    </td>
                    <td>{s.city || '-'}</td>
                    <td>{termLabel(s.payment_terms)}</td>
                    <td data-testid="total-orders">{s.total_orders ?? 0}</td>
                    <td data-testid="total-spent">{rupiah(s.total_spent)}</td>
                    <td>{s.ingredient_count ?? 0}</td>
                    <td className="whitespace-nowrap text-right">
                      <IconButton title="Edit" onClick={() => setEditing(s)}>
                        <Pencil size={14} />
                      </IconButton>
                      <IconButton title="Hapus" tone="danger" onClick={() => void remove(s)}>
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
        <SupplierFormDialog
          supplier={editing === 'new' ? null : editing}
          onClose={() => setEditing(null)}
          onDone={(text) => {
            show(text);
            if (text.startsWith('Error')) return;
            setEditing(null);
            void load();
          }}
        />
      )}
      {copying && (
        <CopyDialog
          onClose={() => setCopying(false)}
          onDone={(text, copied) => {
            show(text);
            if (copied) void load();
          }}
        />
      )}
      {notice}
    </div>
  );
}
