// The sidebar menu, composed from the features' entries: the groups and their order live here,
// each entry's place in its group comes with the entry.
import { BarChart3, Landmark, MessageCircle, Package, Settings, Store, UserCog, Users, Wallet } from 'lucide-react';
import type { LucideIcon } from 'lucide-react';
import type { User } from '../cloud/entities';
import type { FeatureDeclaration, MenuEntryDeclaration } from '../shared/feature';
import {
  findMenuGroup as findGroupIn,
  HR_ADMIN_ROLES,
  MANAGER_ROLES,
  menuForUser as menuOf,
  type MenuGroup,
} from '../shared/menu_rules';
import { FEATURES } from './features';

export interface MenuGroupDeclaration {
  key: string;
  label: string;
  icon: LucideIcon;
  /** A small lock after the label. */
  locked?: boolean;
}

/** The groups, top to bottom. */
export const MENU_GROUPS: readonly MenuGroupDeclaration[] = [
  { key: 'ops', label: 'Operasional', icon: Store },
  { key: 'catalog', label: 'Produk & Stok', icon: Package },
  { key: 'crm', label: 'Pelanggan', icon: Users },
  { key: 'finance', label: 'Keuangan', icon: Wallet },
  { key: 'comms', label: 'Komunikasi', icon: MessageCircle },
  { key: 'tax', label: 'Pajak', icon: Landmark },
  { key: 'reports', label: 'Laporan & AI', icon: BarChart3 },
  { key: 'wfm', label: 'Workforce (WFM)', icon: UserCog },
  { key: 'settings', label: 'Pengaturan', icon: Settings, locked: true },
];

export type SidebarGroup = MenuGroup<MenuEntryDeclaration>;

/** Every group with its entries in place; an entry naming an unknown group, or an id given twice,
 *  stops the program at start rather than vanish from the menu. */
export function composeMenu(
  features: readonly FeatureDeclaration[],
  groups: readonly MenuGroupDeclaration[] = MENU_GROUPS,
): SidebarGroup[] {
  const entries = features.flatMap((f) => f.entries ?? []);
  const seen = new Set<string>();
  for (const entry of entries) {
    if (seen.has(entry.id)) throw new Error(`menu entry ${entry.id} is declared twice`);
    seen.add(entry.id);
    if (!groups.some((g) => g.key === entry.group))
      throw new Error(`menu entry ${entry.id} names an unknown group ${entry.group}`);
  }
  return groups.map((group) => ({
    ...group,
    items: entries.filter((e) => e.group === group.key).sort((a, b) => a.position - b.position),
  }));
}

export const SIDEBAR_MENU: readonly SidebarGroup[] = composeMenu(FEATURES);

export function menuForUser(user: User | null | undefined): SidebarGroup[] {
  return menuOf(user, SIDEBAR_MENU);
}

export function findMenuGroup(screenId: string): string | null {
  return findGroupIn(screenId, SIDEBAR_MENU);
}

/** One screen's menu rule as quilby-server applies it. */
export interface ScreenRule {
  id: string;
  roles?: string[];
  permissions?: string[];
  module?: string;
}

export interface MenuRulesDeclaration {
  about: string;
  manager_roles: string[];
  hr_admin_roles: string[];
  screens: ScreenRule[];
}

/** The menu's rules as config/menu_rules.json holds them for the server, in menu order. */
export function menuRulesDeclaration(menu: readonly SidebarGroup[] = SIDEBAR_MENU): MenuRulesDeclaration {
  return {
    about:
      "The menu rules of every screen, written from the features' menu entries by " +
      '`npm run menu-rules` in web/; a web test fails while this file and the menu differ. ' +
      'quilby-server embeds it and applies the same rules.',
    manager_roles: [...MANAGER_ROLES],
    hr_admin_roles: [...HR_ADMIN_ROLES],
    screens: menu.flatMap((g) =>
      g.items.map((e) => ({
        id: e.id,
        ...(e.roles !== undefined ? { roles: [...e.roles] } : {}),
        ...(e.permission !== undefined
          ? { permissions: typeof e.permission === 'string' ? [e.permission] : [...e.permission] }
          : {}),
        ...(e.module !== undefined ? { module: e.module } : {}),
      })),
    ),
  };
}
