// The pieces of the home dashboard.
import type { ReactNode } from 'react';
import { Area, AreaChart, ResponsiveContainer, Tooltip, XAxis } from 'recharts';
import { formatCurrency, formatCurrencyShort, formatNumber } from '../../ui/money_format';
import type { QuickLink } from './dashboard_access';
import type { ActivityEntry, Announcement, BepRecord, KudosLeader } from './dashboard_data';

const cardClass = 'rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-5';

export function Placeholder() {
  return (
    <span
      data-loading="true"
      aria-label="Memuat"
      className="inline-block h-7 w-24 animate-pulse rounded-md bg-[var(--surface2)] align-middle"
    />
  );
}

export function ChangeNote({ change }: { change: number | null }) {
  if (change === null) return null;
  const up = change >= 0;
  return (
    <p
      data-change
      className={`mt-1 text-xs font-medium ${up ? 'text-[var(--fg-success)]' : 'text-[var(--fg-danger)]'}`}
    >
      {`${up ? '+' : ''}${Math.round(change)}% vs kemarin`}
    </p>
  );
}

export function StatCard({
  id,
  label,
  value,
  loading,
  children,
}: {
  id: string;
  label: string;
  value: ReactNode;
  loading: boolean;
  children?: ReactNode;
}) {
  return (
    <section className={cardClass} data-card={id}>
      <p className="text-sm text-[var(--text2)]">{label}</p>
      <p className="mt-2 text-2xl font-semibold text-[var(--text)]" data-value>
        {loading ? <Placeholder /> : value}
      </p>
      {!loading && children}
    </section>
  );
}

export function TrendCard({ trend, labels }: { trend: number[] | null; labels: string[] }) {
  const points = trend?.map((omzet, i) => ({ day: labels[i], omzet })) ?? [];
  return (
    <section className={`${cardClass} lg:col-span-2`} data-card="trend">
      <div className="flex items-baseline justify-between gap-2">
        <h2 className="text-sm font-semibold text-[var(--text)]">Tren 7 Hari</h2>
        {trend && (
          <span className="text-sm font-semibold text-[var(--text)]" data-value>
            {formatCurrency(trend.reduce((a, b) => a + b, 0))}
          </span>
        )}
      </div>
      {trend ? (
        <div className="mt-4 h-48 text-[var(--accent)]" data-trend={JSON.stringify(trend)}>
          <ResponsiveContainer width="100%" height="100%" initialDimension={{ width: 480, height: 192 }}>
            <AreaChart data={points} margin={{ top: 8, right: 8, left: 8, bottom: 0 }}>
              <defs>
                <linearGradient id="dashboard-trend" x1="0" y1="0" x2="0" y2="1">
                  <stop offset="0%" stopColor="currentColor" stopOpacity={0.35} />
                  <stop offset="100%" stopColor="currentColor" stopOpacity={0} />
                </linearGradient>
              </defs>
              <XAxis
                dataKey="day"
                tickLine={false}
                axisLine={false}
                fontSize={12}
                interval={0}
                padding={{ left: 16, right: 16 }}
              />
              <Tooltip formatter={(v) => [formatCurrency(Number(v)), 'Omzet']} />
              <Area
                type="monotone"
                dataKey="omzet"
                name="Omzet"
                stroke="currentColor"
                strokeWidth={2}
                fill="url(#dashboard-trend)"
              />
            </AreaChart>
          </ResponsiveContainer>
        </div>
      ) : (
        <p className="mt-10 text-center text-sm text-[var(--text3)]">Belum ada data omzet 7 hari terakhir</p>
      )}
    </section>
  );
}

const BEP_LOOK: Record<string, { label: string; tone: string }> = {
  profit: { label: 'PROFIT', tone: 'text-[var(--fg-success)] bg-[var(--bg-success)]' },
  in_progress: { label: 'Berjalan', tone: 'text-[var(--fg-warning)] bg-[var(--bg-warning)]' },
};
const BEP_NOT_MET = { label: 'Belum capai', tone: 'text-[var(--fg-danger)] bg-[var(--bg-danger)]' };

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export function BepCard({ bep, onDetail }: { bep: BepRecord; onDetail(): void }) {
  const look = BEP_LOOK[bep.today_status ?? ''] ?? BEP_NOT_MET;
  const pct = num(bep.today_progress_pct);
  const bar = pct >= 100 ? 'var(--success)' : pct >= 60 ? 'var(--warning)' : 'var(--danger)';
  return (
    <section className={cardClass} data-card="bep">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold text-[var(--text)]">BEP Hari Ini</h2>
        <span className={`rounded-full px-2 py-0.5 text-xs font-semibold ${look.tone}`}>{look.label}</span>
      </div>
      <p className="mt-3 text-2xl font-semibold text-[var(--text)]">{formatCurrency(num(bep.today_revenue))}</p>
      <p className="text-xs text-[var(--text2)]">{`Target: ${formatCurrency(num(bep.bep_revenue_daily))}`}</p>
      <div className="mt-3 h-2 overflow-hidden rounded-full bg-[var(--surface2)]">
        <div
          className="h-full rounded-full"
          style={{ width: `${Math.min(100, Math.max(0, pct))}%`, background: bar }}
        />
      </div>
      <div className="mt-2 flex items-center justify-between text-xs">
        <span className="text-[var(--text2)]">{`${Math.round(pct)}% tercapai`}</span>
        <button type="button" className="font-medium text-[var(--accent)]" onClick={onDetail}>
          Detail →
        </button>
      </div>
      <div className="mt-4 border-t border-[var(--border)] pt-3">
        <p className="text-xs text-[var(--text3)]">Month-to-Date</p>
        <p className="text-sm font-semibold text-[var(--text)]">
          {formatCurrencyShort(num(bep.mtd_revenue))}{' '}
          <span className="font-normal text-[var(--text2)]">{`${Math.round(num(bep.mtd_progress_pct))}% dari target`}</span>
        </p>
      </div>
    </section>
  );
}

const dayMonth = (iso: string | null | undefined) => {
  const ms = iso ? Date.parse(iso) : NaN;
  return Number.isFinite(ms) ? new Date(ms).toLocaleDateString('id-ID', { day: 'numeric', month: 'short' }) : '';
};
const dayMonthTime = (iso: string | null | undefined) => {
  const ms = iso ? Date.parse(iso) : NaN;
  return Number.isFinite(ms)
    ? new Date(ms).toLocaleString('id-ID', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' })
    : '';
};
const publishedAt = (a: Announcement) => a.published_at || a.created_at;

export function AnnouncementCard({ announcement, onAll }: { announcement: Announcement | null; onAll(): void }) {
  return (
    <section className={cardClass} data-card="announcement">
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-sm font-semibold text-[var(--text)]">Pengumuman Terbaru</h2>
        <button type="button" className="text-xs font-medium text-[var(--accent)]" onClick={onAll}>
          Lihat semua →
        </button>
      </div>
      {announcement ? (
        <div className="mt-3">
          <p className="font-medium text-[var(--text)]">{announcement.title}</p>
          <p className="mt-1 line-clamp-3 text-sm text-[var(--text2)]">{announcement.body}</p>
          <p className="mt-2 text-xs text-[var(--text3)]">
            {`${announcement.creator_name || 'Sistem'} · ${dayMonth(publishedAt(announcement))}`}
          </p>
        </div>
      ) : (
        <p className="mt-6 text-center text-sm text-[var(--text3)]">Belum ada pengumuman</p>
      )}
    </section>
  );
}

export function ActivityCard({ entries }: { entries: ActivityEntry[] }) {
  return (
    <section className={cardClass} data-card="activity">
      <h2 className="text-sm font-semibold text-[var(--text)]">Aktivitas Terbaru</h2>
      {entries.length === 0 ? (
        <p className="mt-6 text-center text-sm text-[var(--text3)]">Belum ada aktivitas</p>
      ) : (
        <ul className="mt-3 space-y-3">
          {entries.map((e, i) => (
            <li key={e.id ?? i} className="flex items-start gap-3">
              <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-[var(--accent-light)] text-xs font-semibold text-[var(--accent)]">
                {e.actor_name ? e.actor_name.charAt(0).toUpperCase() : '?'}
              </span>
              <div className="min-w-0 text-sm">
                <p className="truncate text-[var(--text)]">
                  <span className="font-medium">{e.actor_name || 'Sistem'}</span> {e.action} {e.entity_type}
                </p>
                <p className="text-xs text-[var(--text3)]">
                  {e.created_at && Number.isFinite(Date.parse(e.created_at))
                    ? new Date(e.created_at).toLocaleString('id-ID', { dateStyle: 'short', timeStyle: 'short' })
                    : ''}
                </p>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

const MEDALS = ['🥇', '🥈', '🥉'];

export function TeamCard({
  announcement,
  leaders,
  onAnnouncements,
  onKudos,
}: {
  announcement: Announcement | null;
  leaders: KudosLeader[];
  onAnnouncements(): void;
  onKudos(): void;
}) {
  if (announcement) {
    return (
      <section className={cardClass} data-card="team">
        <h2 className="text-sm font-semibold text-[var(--text)]">Pengumuman Terbaru</h2>
        <p className="mt-1 text-xs text-[var(--text3)]">{dayMonthTime(publishedAt(announcement))}</p>
        <p className="mt-3 font-medium text-[var(--text)]">{announcement.title}</p>
        <p className="mt-1 text-sm text-[var(--text2)]">{announcement.body}</p>
        <p className="mt-2 text-xs text-[var(--text3)]">{`oleh ${announcement.creator_name || 'Sistem'}`}</p>
        <button type="button" className="mt-3 text-sm font-medium text-[var(--accent)]" onClick={onAnnouncements}>
          Baca semua
        </button>
      </section>
    );
  }
  return (
    <section className={cardClass} data-card="team">
      <h2 className="text-sm font-semibold text-[var(--text)]">Apresiasi Tim Bulan Ini</h2>
      {leaders.length === 0 ? (
        <p className="mt-4 text-sm text-[var(--text3)]">Belum ada apresiasi bulan ini. Yuk apresiasi rekan kerjamu!</p>
      ) : (
        <ul className="mt-3 space-y-2">
          {leaders.map((l, i) => (
            <li key={l.receiver_user_id ?? i} className="flex items-center gap-3 text-sm">
              <span aria-hidden="true">{MEDALS[i] ?? '🏅'}</span>
              <span className="flex-1 text-[var(--text)]">{l.receiver_name}</span>
              <span className="font-semibold text-[var(--text2)]">{formatNumber(num(l.count))}</span>
            </li>
          ))}
        </ul>
      )}
      <button type="button" className="mt-3 text-sm font-medium text-[var(--accent)]" onClick={onKudos}>
        Beri apresiasi
      </button>
    </section>
  );
}

export function QuickLinks({ links, onOpen }: { links: QuickLink[]; onOpen(screen: string): void }) {
  return (
    <section className={cardClass} data-card="quick-links">
      <h2 className="text-sm font-semibold text-[var(--text)]">Akses Cepat</h2>
      <div className="mt-3 grid grid-cols-3 gap-2 md:grid-cols-6">
        {links.map((l) => (
          <button
            key={l.screen}
            type="button"
            data-link={l.screen}
            onClick={() => onOpen(l.screen)}
            className="rounded-xl border border-[var(--border)] px-3 py-3 text-sm font-medium text-[var(--text)] hover:border-[var(--accent)] hover:text-[var(--accent)]"
          >
            {l.label}
          </button>
        ))}
      </div>
    </section>
  );
}
