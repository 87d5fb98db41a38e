import { ChevronDown, ChevronLeft, ChevronRight, KeyRound, Lock, LogOut, Maximize } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useAuthStore } from '../../cloud/auth_store';
import { readKey, writeKey } from '../../cloud/session_keys';
import { SyncStatusWidget } from '../../local-data/sync_status';
import type { MenuBadge, MenuEntryDeclaration } from '../../shared/feature';
import { useScreenStore } from '../../shared/screen_store';
import { CompanyCodeReveal } from '../../sign-in';
import logoIcon from '../../ui/assets/logo_icon.png';
import { findMenuGroup, menuForUser, SIDEBAR_MENU } from '../menu';
import { toggleFullscreen } from '../shell_effects';
import { LAST_SLUG_KEY } from '../startup_sequence';
import { ChangePasswordDialog } from './change_password_dialog';
import { OutletBox } from './outlet_box';

const COLLAPSED_KEY = 'quilby_sidebar_collapsed';

// Every badge of the menu, whether its entry is shown or not: each keeps counting all along.
const BADGES: readonly [string, MenuBadge][] = SIDEBAR_MENU.flatMap((g) =>
  g.items.flatMap((e) => (e.badge ? [[e.id, e.badge] as [string, MenuBadge]] : [])),
);

/** The counts of all badges by entry id; the list is fixed, so the hooks run in one order. */
function useBadgeCounts(): ReadonlyMap<string, number> {
  const counts = new Map<string, number>();
  for (const [id, badge] of BADGES) counts.set(id, badge.useCount());
  return counts;
}

export function MenuEntryBadge({
  entry,
  collapsed,
  count,
}: {
  entry: MenuEntryDeclaration;
  collapsed: boolean;
  count: number;
}) {
  if (!entry.badge || count <= 0) return null;
  if (entry.badge.look === 'count') {
    if (collapsed) return null;
    return <span className="rounded-full bg-[var(--accent)] px-1.5 text-[10px] font-bold text-white">{count}</span>;
  }
  if (collapsed)
    return (
      <span
        aria-label={`${count} pesan belum dibaca`}
        className="absolute right-2 top-1.5 h-2 w-2 rounded-full bg-[var(--danger)]"
      />
    );
  return (
    <span
      title={`${count} pesan belum dibaca`}
      data-testid="unread-badge"
      className="rounded-full bg-[var(--danger)] px-1.5 text-[10px] font-bold text-white"
    >
      {count > 99 ? '99+' : count}
    </span>
  );
}

export function Sidebar() {
  const user = useAuthStore((s) => s.user);
  const screen = useScreenStore((s) => s.screen);
  const setScreen = useScreenStore((s) => s.setScreen);
  const badgeCounts = useBadgeCounts();
  const [collapsed, setCollapsed] = useState(() => readKey(COLLAPSED_KEY) === '1');
  const [changingPassword, setChangingPassword] = useState(false);
  const menu = useMemo(() => menuForUser(user), [user]);
  const [openGroups, setOpenGroups] = useState<Set<string>>(() => new Set(['ops']));
  const orgSlug = readKey(LAST_SLUG_KEY);

  // The group of the current screen opens, also when the screen changes later.
  useEffect(() => {
    const group = findMenuGroup(screen);
    if (group) setOpenGroups((g) => (g.has(group) ? g : new Set(g).add(group)));
  }, [screen]);

  const toggleCollapsed = () => {
    setCollapsed((c) => {
      writeKey(COLLAPSED_KEY, c ? '0' : '1');
      return !c;
    });
  };

  const toggleGroup = (key: string) =>
    setOpenGroups((g) => {
      const next = new Set(g);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const name = typeof user?.name === 'string' && user.name !== '' ? user.name : '';
  const subtitle =
    (typeof user?.role_name === 'string' && user.role_name) || (typeof user?.email === 'string' && user.email) || '—';
  const hasEmail = typeof user?.email === 'string' && user.email !== '';

  return (
    <nav
      aria-label="Menu utama"
      style={{ width: collapsed ? 64 : 220 }}
      className="relative flex h-full shrink-0 flex-col border-r border-[var(--border)] bg-[var(--surface)] text-[var(--text)] transition-[width]"
    >
      <button
        type="button"
        onClick={toggleCollapsed}
        aria-label={collapsed ? 'Perlebar sidebar' : 'Persempit sidebar'}
        title={collapsed ? 'Perlebar sidebar' : 'Persempit sidebar'}
        className="absolute -right-3 top-16 z-10 flex h-6 w-6 items-center justify-center rounded-full border border-[var(--border-default)] bg-[var(--surface)] text-[var(--text2)] shadow"
      >
        {collapsed ? <ChevronRight size={14} /> : <ChevronLeft size={14} />}
      </button>

      <div className={`flex items-center gap-2 py-4 ${collapsed ? 'justify-center' : 'px-4'}`}>
        <img src={logoIcon} alt="Quilby" className="h-9 w-9 shrink-0" />
        {!collapsed && (
          <div className="min-w-0 leading-tight">
            <p className="text-base font-bold">Quilby</p>
            <p className="text-[10px] text-[var(--text3)]">Business Management</p>
            <p className="text-[10px] text-[var(--text3)]">Smart System</p>
          </div>
        )}
      </div>

      {!collapsed && <OutletBox />}

      <div className="mt-3 min-h-0 flex-1 overflow-y-auto px-2 pb-2">
        {menu.map((group) => {
          const isOpen = collapsed || openGroups.has(group.key);
          return (
            <div key={group.key} className="mb-1" data-group={group.key}>
              {!collapsed && (
                <button
                  type="button"
                  onClick={() => toggleGroup(group.key)}
                  aria-expanded={isOpen}
                  className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-[11px] font-semibold uppercase tracking-wide text-[var(--text3)] hover:bg-[var(--surface2)]"
                >
                  <group.icon size={14} />
                  <span className="flex-1 text-left">{group.label}</span>
                  {group.locked && <Lock size={11} aria-label="terkunci" />}
                  <ChevronDown size={12} className={isOpen ? '' : '-rotate-90'} />
                </button>
              )}
              {isOpen && (
                <ul>
                  {group.items.map((entry) => {
                    const active = entry.id === screen;
                    return (
                      <li key={entry.id}>
                        <button
                          type="button"
                          onClick={() => setScreen(entry.id)}
                          title={collapsed ? entry.label : undefined}
                          aria-current={active ? 'page' : undefined}
                          data-screen-id={entry.id}
                          className={`relative flex w-full items-center gap-2 rounded-md py-1.5 text-sm ${collapsed ? 'justify-center' : 'px-2'} ${active ? 'bg-[var(--accent-light)] font-semibold text-[var(--accent)]' : 'text-[var(--text2)] hover:bg-[var(--surface2)]'}`}
                        >
                          <entry.icon size={16} className="shrink-0" />
                          {!collapsed && <span className="min-w-0 flex-1 truncate text-left">{entry.label}</span>}
                          <MenuEntryBadge entry={entry} collapsed={collapsed} count={badgeCounts.get(entry.id) ?? 0} />
                        </button>
                      </li>
                    );
                  })}
                </ul>
              )}
            </div>
          );
        })}
      </div>

      <SyncStatusWidget />

      <div className="border-t border-[var(--border)] p-3">
        <div className={`flex items-center gap-2 ${collapsed ? 'justify-center' : ''}`}>
          <div className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-[var(--accent)] text-sm font-bold text-white">
            {name ? name.charAt(0).toUpperCase() : 'U'}
          </div>
          {!collapsed && (
            <div className="min-w-0 leading-tight">
              <p className="truncate text-sm font-semibold" data-testid="user-name">
                {name || 'Pengguna'}
              </p>
              <p className="truncate text-xs text-[var(--text3)]">{subtitle}</p>
            </div>
          )}
        </div>
        <div className="mt-3 space-y-1">
          {!collapsed && orgSlug && <CompanyCodeReveal orgSlug={orgSlug} />}
          {!collapsed && hasEmail && (
            <button
              type="button"
              onClick={() => setChangingPassword(true)}
              className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-sm text-[var(--text2)] hover:bg-[var(--surface2)]"
            >
              <KeyRound size={16} />
              Ganti Password
            </button>
          )}
          <button
            type="button"
            onClick={() => void toggleFullscreen()}
            title="Layar penuh (F11) — sembunyikan taskbar"
            className={`flex w-full items-center gap-2 rounded-md py-1.5 text-sm text-[var(--text2)] hover:bg-[var(--surface2)] ${collapsed ? 'justify-center' : 'px-2'}`}
          >
            <Maximize size={16} />
            {!collapsed && 'Layar Penuh'}
          </button>
          <button
            type="button"
            onClick={() => useAuthStore.getState().logout()}
            title={collapsed ? 'Keluar' : undefined}
            className={`flex w-full items-center gap-2 rounded-md py-1.5 text-sm text-[var(--danger)] hover:bg-[var(--bg-danger)] ${collapsed ? 'justify-center' : 'px-2'}`}
          >
            <LogOut size={16} />
            {!collapsed && 'Keluar'}
          </button>
        </div>
      </div>
      {changingPassword && <ChangePasswordDialog onClose={() => setChangingPassword(false)} />}
    </nav>
  );
}
