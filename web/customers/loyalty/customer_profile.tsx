// One customer's loyalty profile: the points card with its actions, purchase figures, recent
// purchases, favourite products and the points history.
import { useCallback, useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { ArrowLeft, Download, RefreshCw } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { saveCsvFileWithToast } from '../../shared/files/save_csv_file';
import { HelpPopover } from '../../ui/help_popover';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import {
  type CustomerProfile as Profile,
  customerProfile,
  expirePoints,
  pointsHistory,
  type PointsEntry,
  saleSummary,
  type SaleSummary,
} from '../customers_api';
import { LoyaltyTierBadge, tierName } from './loyalty_tier_badge';
import {
  entryType,
  formatTime,
  HISTORY_CSV_HEADERS,
  HISTORY_FILTERS,
  historyCsvRows,
  historyFileName,
  parsePurchaseDescription,
  pointsText,
} from './loyalty_rules';
import { OwnerManagerPinDialog } from './owner_manager_pin_dialog';
import { type PointsAction, PointsForm } from './points_form';

const GRANTERS = ['Owner', 'Manager'];

export function CustomerProfileView({ customerId, onBack }: { customerId: string; onBack: () => void }) {
  const role = useAuthStore((s) => s.user?.role_name ?? '');
  const [profile, setProfile] = useState<Profile | null>(null);
  const [history, setHistory] = useState<PointsEntry[]>([]);
  const [loading, setLoading] = useState(true);
  const [serial, setSerial] = useState(0);
  const [asking, setAsking] = useState<PointsAction | null>(null);
  const [form, setForm] = useState<{ action: PointsAction; pin: string } | null>(null);
  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    let live = true;
    setLoading(true);
    void (async () => {
      await expirePoints();
      const [p, h] = await Promise.allSettled([customerProfile(customerId), pointsHistory(customerId)]);
      if (!live) return;
      if (p.status === 'fulfilled') setProfile(p.value);
      else {
        setProfile(null);
        toast.error('Gagal memuat profil');
      }
      if (h.status === 'fulfilled') setHistory(h.value);
      setLoading(false);
    })();
    return () => {
      live = false;
    };
  }, [customerId, serial]);

  const header = (
    <div className="flex items-center gap-2">
      <button
        type="button"
        aria-label="Kembali"
        onClick={onBack}
        className="rounded-lg p-2 text-[var(--text2)] hover:bg-[var(--surface2)]"
      >
        <ArrowLeft size={18} />
      </button>
      <h2 className="flex-1 text-lg font-semibold">{profile?.name || profile?.phone || 'Profil Pelanggan'}</h2>
      <button
        type="button"
        aria-label="Muat ulang"
        onClick={reload}
        className="rounded-lg p-2 text-[var(--text2)] hover:bg-[var(--surface2)]"
      >
        <RefreshCw size={18} />
      </button>
    </div>
  );

  if (loading && !profile) {
    return (
      <div className="space-y-4" data-testid="customer-profile">
        {header}
        <p className="py-12 text-center text-sm text-[var(--text2)]">Memuat profil...</p>
      </div>
    );
  }
  if (!profile) {
    return (
      <div className="space-y-4" data-testid="customer-profile">
        {header}
        <p className="py-12 text-center text-sm text-[var(--text2)]">Profil tidak ditemukan</p>
      </div>
    );
  }

  const { loyalty, stats } = profile;
  const balance = Number(loyalty.current_balance ?? 0);
  const needed = Number(loyalty.points_to_next_tier ?? 0);
  const nextTier = loyalty.next_tier ?? null;
  const canGrant = GRANTERS.includes(role);
  const days = stats.days_since_last_visit;

  return (
    <div className="space-y-4" data-testid="customer-profile">
      {header}
      <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5">
        <div className="flex flex-wrap items-start justify-between gap-4">
          <div>
            <p className="flex items-center gap-1 text-sm text-[var(--text2)]">
              Saldo Poin
              <HelpPopover title="Saldo Poin" formula="poin didapat = nominal belanja × rate poin">
                Poin didapat dari setiap pembelian, berkurang saat ditukar, dan bisa kadaluarsa.
              </HelpPopover>
            </p>
            <p className="text-3xl font-bold" data-testid="points-balance">
              {formatNumber(balance)}
            </p>
            <p className="text-xs text-[var(--text3)]">
              {formatNumber(loyalty.total_earned)} didapat · {formatNumber(loyalty.total_redeemed)} ditukar ·{' '}
              {formatNumber(loyalty.total_expired)} expired
            </p>
          </div>
          <div className="text-right">
            <LoyaltyTierBadge tier={loyalty.tier} />
            {nextTier && (
              <p className="mt-1 text-xs text-[var(--text2)]">
                {formatNumber(needed)} poin ke {tierName(nextTier)}
              </p>
            )}
          </div>
        </div>
        {nextTier && needed > 0 && (
          <div className="mt-3 h-2 overflow-hidden rounded-full bg-[var(--surface2)]">
            <div
              data-testid="tier-progress"
              className="h-full rounded-full bg-[var(--accent)]"
              style={{ width: `${Math.min(100, (balance / (balance + needed)) * 100)}%` }}
            />
          </div>
        )}
        <div className="mt-4 flex flex-wrap items-center gap-2">
          {canGrant && (
            <button
              type="button"
              onClick={() => setAsking('grant')}
              className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white"
            >
              Beri Poin
            </button>
          )}
          <button
            type="button"
            disabled={balance <= 0}
            onClick={() => setAsking('redeem')}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm font-semibold disabled:opacity-40"
          >
            Tukar Poin
          </button>
          {!canGrant && (
            <span className="text-xs text-[var(--text3)]">PIN Owner/Manager diperlukan untuk tukar poin</span>
          )}
        </div>
      </div>

      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <Figure label="Total Transaksi" value={formatNumber(stats.total_transactions)} />
        <Figure label="Total Belanja" value={formatCurrency(stats.total_spent)} />
        <Figure label="Rata-rata Order" value={formatCurrency(stats.average_order)} />
        <Figure
          label="Terakhir Visit"
          value={days === null || days === undefined ? '—' : days === 0 ? 'Hari ini' : `${days} hari lalu`}
        />
      </div>

      <div className="grid gap-4 md:grid-cols-2">
        <section className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4">
          <h3 className="mb-2 font-semibold">Pembelian Terakhir</h3>
          {profile.recent_purchases.length === 0 ? (
            <p className="text-sm text-[var(--text2)]">Belum ada transaksi</p>
          ) : (
            <ul className="divide-y divide-[var(--border)]">
              {profile.recent_purchases.slice(0, 8).map((r) => (
                <li key={r.id} className="flex items-center justify-between py-2 text-sm">
                  <div>
                    <p className="font-medium">{r.transaction_number}</p>
                    <p className="text-xs text-[var(--text3)]">
                      {formatTime(r.completed_at)} · {r.item_count} item
                    </p>
                  </div>
                  <div className="text-right">
                    <p>{formatCurrency(r.total)}</p>
                    {Number(r.points_earned ?? 0) > 0 && (
                      <p className="text-xs text-emerald-600">+{r.points_earned} poin</p>
                    )}
                  </div>
                </li>
              ))}
            </ul>
          )}
        </section>
        {profile.top_products.length > 0 && (
          <section className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4">
            <h3 className="mb-2 font-semibold">Produk Favorit</h3>
            <ol className="space-y-1 text-sm">
              {profile.top_products.slice(0, 6).map((p, i) => (
                <li key={p.product_name} className="flex justify-between">
                  <span>
                    {i + 1}. {p.product_name}
                  </span>
                  <span className="text-[var(--text2)]">
                    {p.total_qty}x · {formatCurrency(p.total_spent)}
                  </span>
                </li>
              ))}
            </ol>
          </section>
        )}
      </div>

      <PointsHistory entries={history} customerName={profile.name} customerId={customerId} />

      {asking && (
        <OwnerManagerPinDialog
          onClose={() => setAsking(null)}
          onVerified={(pin) => {
            setForm({ action: asking, pin });
            setAsking(null);
          }}
        />
      )}
      {form && (
        <PointsForm
          action={form.action}
          customerId={customerId}
          balance={balance}
          approverPin={form.pin}
          onClose={() => setForm(null)}
          onDone={() => {
            setForm(null);
            reload();
          }}
        />
      )}
    </div>
  );
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4">
      <p className="text-xs text-[var(--text2)]">{label}</p>
      <p className="text-lg font-semibold">{value}</p>
    </div>
  );
}

type Fetched = SaleSummary | 'loading' | 'failed';

function PointsHistory({
  entries,
  customerName,
  customerId,
}: {
  entries: PointsEntry[];
  customerName: string | null | undefined;
  customerId: string;
}) {
  const [filter, setFilter] = useState<string>('all');
  const [open, setOpen] = useState<string | null>(null);
  const [sales, setSales] = useState<Record<string, Fetched>>({});
  const shown = filter === 'all' ? entries : entries.filter((e) => e.type === filter);

  const fetchSale = useCallback(
    (id: string) => {
      if (sales[id] !== undefined) return;
      setSales((s) => ({ ...s, [id]: 'loading' }));
      saleSummary(id)
        .then((sale) => setSales((s) => ({ ...s, [id]: sale })))
        .catch(() => setSales((s) => ({ ...s, [id]: 'failed' })));
    },
    [sales],
  );

  const toggle = (e: PointsEntry) => {
    if (open === e.id) {
      setOpen(null);
      return;
    }
    setOpen(e.id);
    if (e.transaction_id) fetchSale(e.transaction_id);
  };

  const exportCsv = () =>
    void saveCsvFileWithToast(
      historyFileName(customerName, customerId),
      HISTORY_CSV_HEADERS,
      historyCsvRows(entries),
      (path) => `Tersimpan: ${path}`,
    );

  return (
    <section className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4" data-testid="points-history">
      <div className="mb-3 flex flex-wrap items-center gap-2">
        <h3 className="font-semibold">Riwayat Poin</h3>
        <span className="text-sm text-[var(--text2)]">{shown.length} entri</span>
        <div className="ml-auto flex flex-wrap gap-1">
          {HISTORY_FILTERS.map((f) => (
            <button
              key={f.value}
              type="button"
              aria-pressed={filter === f.value}
              onClick={() => setFilter(f.value)}
              className={`rounded-full px-3 py-1 text-xs ${
                filter === f.value ? 'bg-[var(--accent)] text-white' : 'border border-[var(--border-default)]'
              }`}
            >
              {f.label}
            </button>
          ))}
          {entries.length > 0 && (
            <button
              type="button"
              aria-label="Export riwayat"
              onClick={exportCsv}
              className="rounded-lg border border-[var(--border-default)] p-1.5"
            >
              <Download size={14} />
            </button>
          )}
        </div>
      </div>
      <ul className="divide-y divide-[var(--border)]">
        {shown.map((e) => {
          const type = entryType(e.type);
          const parsed = parsePurchaseDescription(e.description);
          const sale = e.transaction_id ? sales[e.transaction_id] : undefined;
          return (
            <li key={e.id} data-testid={`entry-${e.id}`}>
              <button
                type="button"
                onClick={() => toggle(e)}
                aria-expanded={open === e.id}
                className="flex w-full items-center gap-3 py-2 text-left text-sm"
              >
                <span className="w-44 shrink-0 text-xs text-[var(--text3)]">{formatTime(e.created_at)}</span>
                <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${type.look}`}>{type.label}</span>
                <span className="flex-1">
                  {parsed.kind === 'purchase' ? (
                    <>
                      {parsed.amount} <span className="text-xs text-[var(--text3)]">{parsed.points}</span>
                    </>
                  ) : (
                    parsed.text || '—'
                  )}
                </span>
                <span className="font-semibold" data-testid="entry-points">
                  {pointsText(e)}
                </span>
              </button>
              {open === e.id && (
                <dl className="mb-2 grid grid-cols-2 gap-x-4 gap-y-1 rounded-lg bg-[var(--surface2)] p-3 text-xs">
                  <dt>Tipe</dt>
                  <dd>
                    {type.label} ({e.type})
                  </dd>
                  <dt>Jumlah Poin</dt>
                  <dd>{pointsText(e)}</dd>
                  {parsed.kind === 'purchase' && (
                    <>
                      <dt>Nominal Transaksi</dt>
                      <dd>{parsed.amount}</dd>
                    </>
                  )}
                  {e.transaction_id && (
                    <>
                      <dt>No. Transaksi</dt>
                      <dd>
                        {typeof sale === 'object' && sale.transaction_number
                          ? sale.transaction_number
                          : `${e.transaction_id.slice(0, 12)}...`}
                      </dd>
                    </>
                  )}
                  <dt>Kasir / Operator</dt>
                  <dd>
                    {!e.transaction_id
                      ? 'Manual'
                      : sale === 'loading' || sale === undefined
                        ? 'Memuat...'
                        : sale === 'failed'
                          ? '—'
                          : sale.user_name || '—'}
                  </dd>
                  <dt>Waktu</dt>
                  <dd>{formatTime(e.created_at)}</dd>
                  {e.expires_at && (
                    <>
                      <dt>Kadaluarsa</dt>
                      <dd className={new Date(e.expires_at).getTime() < Date.now() ? 'text-[var(--danger)]' : ''}>
                        {formatTime(e.expires_at)}
                      </dd>
                    </>
                  )}
                </dl>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
