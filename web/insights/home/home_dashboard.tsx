// The screen "beranda": a greeting and, by role, today's sales, attendance, the week's trend,
// the break-even, the team's news and quick links. Every figure is read from the cloud service.
import { RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useAuthStore } from '../../cloud/auth_store';
import { useScreenStore } from '../../shared/screen_store';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { dashboardAccess, quickLinks } from './dashboard_access';
import {
  ActivityCard,
  AnnouncementCard,
  BepCard,
  ChangeNote,
  QuickLinks,
  StatCard,
  TeamCard,
  TrendCard,
} from './dashboard_cards';
import { changeAgainst, EMPTY_DASHBOARD, loadDashboard, type DashboardData } from './dashboard_data';
import { dashboardDays, greeting, longDate, trendLabels, type DashboardDays } from './dashboard_days';

export function HomeDashboard() {
  const user = useAuthStore((s) => s.user);
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);
  const outlets = useAuthStore((s) => s.outlets);
  const setScreen = useScreenStore((s) => s.setScreen);
  const access = dashboardAccess(user);
  const [days, setDays] = useState<DashboardDays>(() => dashboardDays(Date.now()));
  const [data, setData] = useState<DashboardData>(EMPTY_DASHBOARD);
  const [loaded, setLoaded] = useState(false);
  const [busy, setBusy] = useState(false);
  const latest = useRef(0);

  const { sales, attendance, owner } = access;
  const refresh = useCallback(() => {
    const serial = ++latest.current;
    const now = dashboardDays(Date.now());
    setDays(now);
    setBusy(true);
    void loadDashboard({ sales, attendance, owner }, now).then((next) => {
      // An answer overtaken by a later load (another outlet, "Refresh") is dropped.
      if (serial !== latest.current) return;
      setData(next);
      setLoaded(true);
      setBusy(false);
    });
  }, [sales, attendance, owner]);

  useEffect(refresh, [refresh, outletId, viewAll]);

  const outletName = outlets.find((o) => o.id === outletId)?.name;
  const loading = !loaded;
  const open = (screen: string) => setScreen(screen);

  const presentValue = !attendance
    ? '—'
    : data.active === null
      ? formatNumber(data.present ?? 0)
      : `${formatNumber(data.present ?? 0)} / ${formatNumber(data.active)}`;

  return (
    <div className="flex min-h-full flex-col" data-screen="beranda">
      <PageHeader
        title={`${greeting(days.hour)}, ${user?.name || 'Pengguna'}`}
        subtitle={
          <span className="inline-flex flex-wrap items-center gap-2">
            <span data-testid="dashboard-date">{longDate(days.today)}</span>
            {user?.role_name && (
              <span className="rounded-full bg-[var(--accent-light)] px-2 py-0.5 text-xs font-medium text-[var(--accent)]">
                {user.role_name}
              </span>
            )}
            {outletName && <span>{outletName}</span>}
          </span>
        }
        actions={
          <button
            type="button"
            onClick={refresh}
            disabled={busy}
            className="inline-flex items-center gap-2 rounded-lg border border-[var(--border)] px-3 py-2 text-sm text-[var(--text)] disabled:opacity-60"
          >
            <RefreshCw size={16} className={busy ? 'animate-spin' : undefined} />
            Refresh
          </button>
        }
      />
      <div className="flex flex-col gap-4 p-6">
        {sales ? (
          <>
            <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4">
              <StatCard
                id="revenue"
                label="Omzet Hari Ini"
                loading={loading}
                value={formatCurrency(data.today?.revenue ?? 0)}
              >
                <ChangeNote change={changeAgainst(data.today?.revenue, data.yesterday?.revenue)} />
              </StatCard>
              <StatCard id="count" label="Transaksi" loading={loading} value={formatNumber(data.today?.count ?? 0)}>
                <ChangeNote change={changeAgainst(data.today?.count, data.yesterday?.count)} />
              </StatCard>
              <StatCard id="present" label="Hadir Hari Ini" loading={loading && attendance} value={presentValue} />
              <StatCard
                id="leave"
                label="Cuti Pending"
                loading={loading && attendance}
                value={attendance ? formatNumber(data.pendingLeave ?? 0) : '—'}
              />
            </div>
            <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
              <TrendCard trend={data.trend} labels={trendLabels(days.weekStart)} />
              {data.bep ? (
                <BepCard bep={data.bep} onDetail={() => open('cogs')} />
              ) : (
                <AnnouncementCard announcement={data.announcement} onAll={() => open('announcements')} />
              )}
            </div>
            {(data.bep || owner) && (
              <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
                {data.bep && <AnnouncementCard announcement={data.announcement} onAll={() => open('announcements')} />}
                {owner && <ActivityCard entries={data.activity} />}
              </div>
            )}
          </>
        ) : (
          <TeamCard
            announcement={data.announcement}
            leaders={data.leaders}
            onAnnouncements={() => open('announcements')}
            onKudos={() => open('kudos')}
          />
        )}
        <QuickLinks links={quickLinks(user)} onOpen={open} />
      </div>
    </div>
  );
}
