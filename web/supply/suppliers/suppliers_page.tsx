// The screen "suppliers": the outlet's suppliers with their terms and what was bought from each,
// the form, the delete confirmation, and the copy of master data from another outlet for users
// who may see every outlet.
import { useCallback, useState } from 'react';
import { Building2, Copy } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { canViewAllOutlets } from '../../cloud/can_view_all_outlets';
import { type ExcelRecord, exportSuppliersXlsx } from '../../shared/excel';
import { HelpPopover } from '../../ui/help_popover';
import { PageHeader } from '../../ui/page_header';
import { SearchBox } from '../../ui/page_controls';
import {
  afterWrite,
  confirmDelete,
  exportWithNotice,
  failureText,
  ListActions,
  ListBody,
  Pager,
  pagesOf,
  RowEditDelete,
  rupiah,
  secondaryButton,
  useOutcomeNotice,
  usePagedList,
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
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [editing, setEditing] = useState<Supplier | 'new' | null>(null);
  const [copying, setCopying] = useState(false);
  const { notice, show } = useOutcomeNotice(3000);
  const read = useCallback(() => listSuppliers(page, search), [page, search, outletId, viewAll]);
  const { rows, total, loading, load } = usePagedList(read);

  const remove = async (s: Supplier) => {
    if (!(await confirmDelete('Hapus Supplier?', 'Data tidak bisa dikembalikan'))) return;
    try {
      await deleteSupplier(s.id);
      show('Supplier dihapus');
      void load();
    } catch (e) {
      show(failureText(e));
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
          <ListActions
            extra={
              canViewAllOutlets(user) && (
                <button type="button" className={secondaryButton} onClick={() => setCopying(true)}>
                  <Copy size={16} /> Salin dari Outlet
                </button>
              )
            }
            exportable={rows.length > 0}
            onExport={() => void exportWithNotice(show, () => exportSuppliersXlsx(rows as unknown as ExcelRecord[]))}
            addLabel="Tambah Supplier"
            onAdd={() => setEditing('new')}
          />
        }
      />
      <div className="flex px-6 pt-4">
        <SearchBox
          className="min-w-56 flex-1"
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
            <ListBody loading={loading} count={rows.length} columns={8} empty="Belum ada supplier">
              {rows.map((s) => (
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
                    <RowEditDelete onEdit={() => setEditing(s)} onDelete={() => void remove(s)} />
                  </td>
                </tr>
              ))}
            </ListBody>
          </table>
          <Pager page={page} pages={pages} onPage={setPage} />
        </div>
      </div>
      {editing && (
        <SupplierFormDialog
          supplier={editing === 'new' ? null : editing}
          onClose={() => setEditing(null)}
          onDone={afterWrite(show, () => {
            setEditing(null);
            void load();
          })}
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
