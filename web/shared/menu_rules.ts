// Who sees which menu entry. The server enforces every right on its own; this only keeps the
// menu to what the user can use.
import type { LucideIcon } from 'lucide-react';
import type { User } from '../cloud/entities';

export const MANAGER_ROLES = ['owner', 'manager', 'hr', 'admin'] as const;
export const HR_ADMIN_ROLES = ['owner', 'hr', 'admin'] as const;
export const OWNER_ONLY = ['owner'] as const;

export interface MenuEntry {
  id: string;
  label: string;
  icon: LucideIcon;
  roles?: readonly string[];
  permission?: string | readonly string[];
  module?: string;
}

export interface MenuGroup<E extends MenuEntry = MenuEntry> {
  key: string;
  label: string;
  icon: LucideIcon;
  /** A small lock after the label. */
  locked?: boolean;
  items: E[];
}

/** Permission keys as a set: a list, or its JSON text; only text members count. */
export function parsePermissions(permissions: unknown): Set<string> {
  let list: unknown = permissions;
  if (typeof permissions === 'string') {
    try {
      list = JSON.parse(permissions);
    } catch {
      return new Set();
    }
  }
  if (!Array.isArray(list)) return new Set();
  return new Set(list.filter((p): p is string => typeof p === 'string'));
}

export function normaliseRole(roleName: unknown): string {
  return typeof roleName === 'string' ? roleName.trim().toLowerCase() : '';
}

/** The organisation's modules when the user carries a list; otherwise no module rule applies. */
export function enabledModules(user: User | null | undefined): string[] | null {
  const modules = user?.enabled_modules;
  return Array.isArray(modules) ? modules.filter((m): m is string => typeof m === 'string') : null;
}

function hasRule(entry: MenuEntry): boolean {
  return entry.roles !== undefined || entry.permission !== undefined;
}

function permissionsOf(entry: MenuEntry): readonly string[] {
  if (entry.permission === undefined) return [];
  return typeof entry.permission === 'string' ? [entry.permission] : entry.permission;
}

export function isMenuItemVisible(
  entry: MenuEntry,
  role: string,
  permissions: ReadonlySet<string>,
  modules: readonly string[] | null,
): boolean {
  if (entry.module !== undefined && modules !== null && !modules.includes(entry.module)) return false;
  if (permissions.has('admin.all')) return true;
  if (permissionsOf(entry).some((p) => permissions.has(p))) return true;
  if (!hasRule(entry)) return true;
  return entry.roles !== undefined && entry.roles.includes(role);
}

/** Visible entries by group; groups left empty are dropped. Without a role and without any
 *  permission (an unreadable stored user among them) only the entries without a rule stay:
 *  knowing nothing about the user must not open finance and tax to them. */
export function filterMenu<E extends MenuEntry>(
  menu: readonly MenuGroup<E>[],
  roleName: unknown,
  permissions: ReadonlySet<string>,
  modules: readonly string[] | null,
): MenuGroup<E>[] {
  const role = normaliseRole(roleName);
  return menu
    .map((group) => ({ ...group, items: group.items.filter((e) => isMenuItemVisible(e, role, permissions, modules)) }))
    .filter((group) => group.items.length > 0);
}

/** The menu of one signed-in user (or of nobody, when the stored user is unreadable). */
export function menuForUser<E extends MenuEntry>(
  user: User | null | undefined,
  menu: readonly MenuGroup<E>[],
): MenuGroup<E>[] {
  return filterMenu(menu, user?.role_name, parsePermissions(user?.permissions), enabledModules(user));
}

export function findMenuGroup(screenId: string, menu: readonly MenuGroup[]): string | null {
  return menu.find((g) => g.items.some((e) => e.id === screenId))?.key ?? null;
}
