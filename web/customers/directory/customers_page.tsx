// The screen "customers": the organisation's customers page by page with their tier, visits and
// spending, their form, and the CSV of the shown page.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Pencil, Plus, Users } from 'lucide-react';
import { useSyncStore } from '../../local-data';
import { serverErrorText } from '../../shared/approval/approval_api';
import { saveCsvFileWithToast } from '../../shared/files/save_csv_file';
import { EmptyState } from '../../ui/empty_state';
import { HelpPopover } from '../../ui/help_popover';
import { LastSyncBadge } from '../../ui/last_sync_badge';
import { ModalFrame } from '../../ui/modal_frame';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { DialogFooter, ExportButton } from '../../ui/page_controls';
import { inputClass, PlaceholderRows, PrevNextPager, SearchBox, useSettledText } from '../controls';
import {
  createCustomer,
  type Customer,
  CUSTOMERS_PER_PAGE,
  listCustomers,
  type Paged,
  updateCustomer,
} from '../customers_api';
import {
  createBody,
  CUSTOMER_CSV_HEADERS,
  customerCsvRows,
  type CustomerFormValues,
  formValuesOf,
  hasNameOrPhone,
  TIERS,
  updateBody,
} from './customer_rules';

const SEARCH_SETTLE_MS = 400;
const EMPTY: Paged<Customer> = { data: [], total: 0, page: 1, total_pages: 1 };

// This page's own tier colours; any other tier looks like bronze.
const TIER_LOOK: Record<string, string> = {
  bronze: 'bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300',
  silver: 'bg-sky-100 text-sky-700 dark:bg-sky-900/40 dark:text-sky-300',
  gold: 'bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300',
  platinum: 'bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300',
};

export function TierBadge({ tier }: { tier: string | null | undefined }) {
  const look = TIER_LOOK[tier ?? ''] ?? TIER_LOOK.bronze;
  return (
    <span data-tier={tier ?? ''} className={`rounded-full px-2 py-0.5 text-xs font-medium ${look}`}>
      {tier ?? ''}
    </span>
  );
}

const headCell = 'px-4 py-3 text-left text-xs font-semibold uppercase tracking-wide text-[var(--text2)]';

export function CustomersPage() {
  const lastSyncAt = useSyncStore((s) => s.lastSyncAt);
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const query = useSettledText(search, SEARCH_SETTLE_MS, () => setPage(1));
  const [list, setList] = useState<Paged<Customer>>(EMPTY);
  const [loading, setLoading] = useState(true);
  const [serial, setSerial] = useState(0);
  const [editing, setEditing] = useState<Customer | null | undefined>(undefined);
  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    let live = true;
    setLoading(true);
    listCustomers(page, CUSTOMERS_PER_PAGE, query)
      .then((l) => live && setList(l))
      .catch(() => undefined)
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [page, query, serial]);

  const exportCsv = () => void saveCsvFileWithToast('pelanggan.csv', CUSTOMER_CSV_HEADERS, customerCsvRows(list.data));

  const rows = list.data;
  return (
    <div className="flex min-h-full flex-col" data-screen="customers">
      <PageHeader
        icon={<Users size={20} />}
        title="Pelanggan"
        subtitle={`${formatNumber(list.total)} pelanggan`}
        actions={
          <>
            <LastSyncBadge lastSyncAt={lastSyncAt} />
            {rows.length > 0 && <ExportButton onClick={exportCsv} />}
            <button
              type="button"
              data-tour="customers-add"
              onClick={() => setEditing(null)}
              className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
            >
              <Plus size={16} />
              Tambah
            </button>
          </>
        }
      />
      <div className="space-y-4 p-6">
        <SearchBox value={search} placeholder="Cari nama/telepon..." onChange={setSearch} className="max-w-md" />
        {!loading && rows.length === 0 ? (
          <EmptyState
            icon={<Users size={48} />}
            title="Belum ada pelanggan"
            primaryAction={{ label: 'Tambah Pelanggan Pertama', onClick: () => setEditing(null) }}
            footnote="Pelanggan tersimpan otomatis bisa dapat poin loyalty + kirim WA promo."
          />
        ) : (
          <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
            <table className="w-full text-sm">
              <thead className="border-b border-[var(--border)]">
                <tr>
                  <th className={headCell}>Pelanggan</th>
                  <th className={headCell}>Telepon</th>
                  <th className={headCell}>
                    <span className="inline-flex items-center gap-1">
                      Tier
                      <HelpPopover title="Tier pelanggan">
                        Tier naik seiring seberapa sering dan seberapa banyak pelanggan berbelanja. Pelanggan dengan
                        tier lebih tinggi bisa mendapat perlakuan khusus.
                      </HelpPopover>
                    </span>
                  </th>
                  <th className={headCell}>Kunjungan</th>
                  <th className={headCell}>Total Belanja</th>
                  <th className={headCell} aria-label="Aksi" />
                </tr>
              </thead>
              <tbody>
                {loading ? (
                  <PlaceholderRows rows={5} columns={6} />
                ) : (
                  rows.map((c) => (
                    <tr key={c.id} data-testid={`customer-${c.id}`} className="border-b border-[var(--border)]">
                      <td className="px-4 py-3">
                        <p className="font-medium">{c.name || '—'}</p>
                        {c.email && <p className="text-xs text-[var(--text3)]">{c.email}</p>}
                      </td>
                      <td className="px-4 py-3">{c.phone || '—'}</td>
                      <td className="px-4 py-3">
                        <TierBadge tier={c.tier} />
                      </td>
                      <td className="px-4 py-3">{formatNumber(Number(c.total_visits ?? 0))}</td>
                      <td className="px-4 py-3">{formatCurrency(Number(c.total_spent ?? 0))}</td>
                      <td className="px-4 py-3 text-right">
                        <button
                          type="button"
                          aria-label="Edit"
                          title="Edit"
                          onClick={() => setEditing(c)}
                          className="rounded-lg p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)]"
                        >
                          <Pencil size={14} />
                        </button>
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
        )}
        <PrevNextPager page={page} totalPages={list.total_pages} onPage={setPage} />
      </div>
      {editing !== undefined && (
        <CustomerForm
          customer={editing}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            reload();
          }}
        />
      )}
    </div>
  );
}

function CustomerForm({
  customer,
  onClose,
  onSaved,
}: {
  customer: Customer | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [values, setValues] = useState<CustomerFormValues>(() => formValuesOf(customer));
  const [saving, setSaving] = useState(false);
  const set = (key: keyof CustomerFormValues) => (value: string) => setValues((v) => ({ ...v, [key]: value }));

  const save = async () => {
    if (!hasNameOrPhone(values)) {
      toast.error('Nama atau telepon harus diisi');
      return;
    }
    setSaving(true);
    try {
      if (customer) await updateCustomer(customer.id, updateBody(values));
      else await createCustomer(createBody(values));
      toast.success(customer ? 'Diperbarui' : 'Ditambahkan');
      onSaved();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    } finally {
      setSaving(false);
    }
  };

  const field = (label: string, key: keyof CustomerFormValues, type = 'text') => (
    <label className="flex flex-col gap-1 text-sm font-medium">
      {label}
      <input className={inputClass} type={type} value={values[key]} onChange={(e) => set(key)(e.target.value)} />
    </label>
  );

  return (
    <ModalFrame labelledBy="customer-form-title" backdropTestId="customer-form-backdrop" onDismiss={onClose}>
      <form
        noValidate
        className="space-y-3 p-6"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <h2 id="customer-form-title" className="text-lg font-semibold">
          {customer ? 'Edit Pelanggan' : 'Tambah Pelanggan'}
        </h2>
        {field('Nama', 'name')}
        {field('Telepon', 'phone', 'tel')}
        {field('Email', 'email', 'email')}
        <div className="grid grid-cols-2 gap-3">
          {field('Tgl Lahir', 'birth_date', 'date')}
          <label className="flex flex-col gap-1 text-sm font-medium">
            Gender
            <select className={inputClass} value={values.gender} onChange={(e) => set('gender')(e.target.value)}>
              <option value="">—</option>
              <option value="male">Laki-laki</option>
              <option value="female">Perempuan</option>
            </select>
          </label>
        </div>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Alamat
          <textarea
            className={`${inputClass} h-20 py-2`}
            value={values.address}
            onChange={(e) => set('address')(e.target.value)}
          />
        </label>
        {customer && (
          <label className="flex flex-col gap-1 text-sm font-medium">
            Tier
            <select className={inputClass} value={values.tier} onChange={(e) => set('tier')(e.target.value)}>
              {TIERS.map((t) => (
                <option key={t.value} value={t.value}>
                  {t.label}
                </option>
              ))}
            </select>
          </label>
        )}
        <DialogFooter onCancel={onClose} label={customer ? 'Simpan' : 'Tambah'} saving={saving} />
      </form>
    </ModalFrame>
  );
}
