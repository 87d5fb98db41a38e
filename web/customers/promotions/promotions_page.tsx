// The screen "promotions": the organisation's promotions with their status, the full-page
// editor, and the history of their use at the checkout. Every change passes the approval gate.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { BadgePercent, ChevronDown, ChevronRight, Pencil, Plus, Power, Trash2 } from 'lucide-react';
import { requireApproval } from '../../ui/approval/require_approval';
import { openConfirmModal } from '../../ui/confirm_modal';
import { EmptyState } from '../../ui/empty_state';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { TablePagination } from '../../ui/table_kit';
import { SearchBox, useSettledText } from '../controls';
import type { Paged } from '../customers_api';
import { PromotionEditor } from './promotion_editor';
import {
  type Promotion,
  promotionStatus,
  type PromotionStatus,
  scopeLabel,
  typeLabel,
  valueSummary,
} from './promotion_rules';
import { type ActiveFilter, deletePromotion, listPromotions, setPromotionActive } from './promotions_api';
import { UsageHistory } from './usage_history';

const SEARCH_SETTLE_MS = 300;
const EMPTY: Paged<Promotion> = { data: [], total: 0, page: 1, total_pages: 1 };

const STATUS_LOOK: Record<PromotionStatus['tone'], string> = {
  grey: 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300',
  blue: 'bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300',
  orange: 'bg-orange-100 text-orange-700 dark:bg-orange-900/40 dark:text-orange-300',
  red: 'bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300',
  green: 'bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300',
};

const FILTERS: { value: ActiveFilter; label: string }[] = [
  { value: 'all', label: 'Semua' },
  { value: 'active', label: 'Aktif' },
  { value: 'inactive', label: 'Nonaktif' },
];

const iconButton = 'rounded-lg p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)]';

function truthy(v: boolean | number | null | undefined): boolean {
  return v === true || (typeof v === 'number' && v !== 0);
}

export function PromotionsPage() {
  const [tab, setTab] = useState<'manage' | 'history'>('manage');
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const query = useSettledText(search, SEARCH_SETTLE_MS, () => setPage(1));
  const [filter, setFilter] = useState<ActiveFilter>('all');
  const [list, setList] = useState<Paged<Promotion>>(EMPTY);
  const [serial, setSerial] = useState(0);
  const [editing, setEditing] = useState<Promotion | null | undefined>(undefined);
  const [open, setOpen] = useState<string | null>(null);
  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    let live = true;
    listPromotions(page, query, filter)
      .then((l) => live && setList(l))
      .catch(() => live && toast.error('Gagal memuat promosi'));
    return () => {
      live = false;
    };
  }, [page, query, filter, serial]);

  const toggle = async (p: Promotion) => {
    const on = truthy(p.is_active);
    const action = on ? 'menonaktifkan promosi' : 'mengaktifkan promosi';
    if (!(await requireApproval({ surface: 'promotions.toggle_active', action }))) return;
    try {
      await setPromotionActive(p.id, !on);
      toast.success(on ? 'Promosi dinonaktifkan' : 'Promosi diaktifkan');
      reload();
    } catch {
      toast.error('Gagal mengubah status');
    }
  };

  const remove = async (p: Promotion) => {
    const sure = await openConfirmModal({
      title: 'Hapus promosi ini?',
      message: 'Promosi akan dihapus permanen. Riwayat penggunaannya tetap tercatat.',
      confirmText: 'Ya, hapus',
      tone: 'danger',
    });
    if (!sure) return;
    if (!(await requireApproval({ surface: 'promotions.delete', action: 'menghapus promosi' }))) return;
    try {
      await deletePromotion(p.id);
      toast.success('Promosi dihapus');
      reload();
    } catch {
      toast.error('Gagal menghapus');
    }
  };

  if (editing !== undefined) {
    return (
      <PromotionEditor
        promotion={editing}
        onCancel={() => setEditing(undefined)}
        onSaved={() => {
          setEditing(undefined);
          reload();
        }}
      />
    );
  }

  const tabButton = (value: 'manage' | 'history', label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === value}
      onClick={() => setTab(value)}
      className={`border-b-2 px-3 py-2 text-sm font-medium ${
        tab === value ? 'border-[var(--accent)] text-[var(--accent)]' : 'border-transparent text-[var(--text2)]'
      }`}
    >
      {label}
    </button>
  );

  return (
    <div className="flex min-h-full flex-col" data-screen="promotions">
      <PageHeader
        icon={<BadgePercent size={20} />}
        title="Promosi"
        subtitle={`${formatNumber(list.total)} promosi`}
        actions={
          <button
            type="button"
            data-tour="promotions-add"
            onClick={() => setEditing(null)}
            className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
          >
            <Plus size={16} />
            Buat Promosi
          </button>
        }
      />
      <div className="space-y-4 p-6">
        <div role="tablist" className="flex gap-2 border-b border-[var(--border)]">
          {tabButton('manage', 'Kelola Promosi')}
          {tabButton('history', 'Riwayat Penggunaan')}
        </div>
        {tab === 'history' ? (
          <UsageHistory promotions={list.data} />
        ) : (
          <>
            <div className="flex flex-wrap items-center gap-2">
              <SearchBox
                value={search}
                placeholder="Cari promosi..."
                onChange={setSearch}
                className="min-w-64 flex-1"
              />
              {FILTERS.map((f) => (
                <button
                  key={f.value}
                  type="button"
                  aria-pressed={filter === f.value}
                  onClick={() => {
                    setFilter(f.value);
                    setPage(1);
                  }}
                  className={`rounded-full px-3 py-1 text-sm ${
                    filter === f.value ? 'bg-[var(--accent)] text-white' : 'border border-[var(--border-default)]'
                  }`}
                >
                  {f.label}
                </button>
              ))}
            </div>
            {list.data.length === 0 ? (
              <EmptyState
                icon={<BadgePercent size={48} />}
                title="Belum ada promosi"
                primaryAction={{ label: '+ Buat promosi pertama', onClick: () => setEditing(null) }}
              />
            ) : (
              <ul className="space-y-2">
                {list.data.map((p) => {
                  const status = promotionStatus(p);
                  const unfolded = open === p.id;
                  return (
                    <li
                      key={p.id}
                      data-testid={`promotion-${p.id}`}
                      className="rounded-xl border border-[var(--border)] bg-[var(--surface)]"
                    >
                      <div className="flex items-center gap-3 p-4">
                        <button
                          type="button"
                          aria-expanded={unfolded}
                          aria-label={`Detail ${p.name}`}
                          onClick={() => setOpen(unfolded ? null : p.id)}
                          className="flex flex-1 items-center gap-3 text-left"
                        >
                          {unfolded ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
                          <div className="min-w-0 flex-1">
                            <div className="flex flex-wrap items-center gap-2">
                              <span className="font-semibold">{p.name}</span>
                              <span
                                data-testid="promotion-status"
                                className={`rounded-full px-2 py-0.5 text-xs font-medium ${STATUS_LOOK[status.tone]}`}
                              >
                                {status.label}
                              </span>
                              {p.promo_code && (
                                <code className="rounded bg-[var(--surface2)] px-1.5 py-0.5 text-xs">
                                  {p.promo_code}
                                </code>
                              )}
                            </div>
                            <p className="text-sm text-[var(--text2)]">
                              {valueSummary(p)} · {formatNumber(Number(p.current_usage ?? 0))} digunakan
                            </p>
                          </div>
                        </button>
                        <button
                          type="button"
                          onClick={() => void toggle(p)}
                          className="inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-2 py-1 text-xs"
                        >
                          <Power size={12} />
                          {truthy(p.is_active) ? 'Nonaktifkan' : 'Aktifkan'}
                        </button>
                        <button
                          type="button"
                          aria-label="Edit"
                          title="Edit"
                          onClick={() => setEditing(p)}
                          className={iconButton}
                        >
                          <Pencil size={14} />
                        </button>
                        <button
                          type="button"
                          aria-label="Hapus"
                          title="Hapus"
                          onClick={() => void remove(p)}
                          className={iconButton}
                        >
                          <Trash2 size={14} />
                        </button>
                      </div>
                      {unfolded && <PromotionDetails promotion={p} />}
                    </li>
                  );
                })}
              </ul>
            )}
            <TablePagination page={page} totalPages={list.total_pages} onPageChange={setPage} />
          </>
        )}
      </div>
    </div>
  );
}

function PromotionDetails({ promotion: p }: { promotion: Promotion }) {
  const money = (v: number | null | undefined) => (Number(v ?? 0) > 0 ? formatCurrency(Number(v)) : 'Tidak ada');
  const limit = (v: number | null | undefined) => (v === null || v === undefined ? 'Tanpa batas' : formatNumber(v));
  const rows: [string, string][] = [
    ['Tipe', typeLabel(p.discount_type)],
    ['Min. Pembelian', money(p.min_purchase)],
    ['Maks Diskon', money(p.max_discount)],
    ['Periode', `${(p.start_date ?? '').slice(0, 10)} — ${p.end_date ? p.end_date.slice(0, 10) : '∞'}`],
    ['Batas Total', limit(p.max_usage_total)],
    ['Batas Per Pelanggan', limit(p.max_usage_per_customer)],
    ['Berlaku Untuk', scopeLabel(p.applies_to)],
    ['Bisa Digabung', truthy(p.is_stackable) ? 'Ya' : 'Tidak'],
    ['Prioritas', String(p.priority ?? 0)],
  ];
  if (p.description) rows.push(['Deskripsi', p.description]);
  return (
    <dl className="grid grid-cols-2 gap-x-6 gap-y-1 border-t border-[var(--border)] p-4 text-sm md:grid-cols-4">
      {rows.map(([label, value]) => (
        <div key={label}>
          <dt className="text-xs text-[var(--text3)]">{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}
