import type { User } from './entities';

const VIEW_ALL_ROLES = ['owner', 'admin'];
const VIEW_ALL_PERMISSIONS = ['admin.all', 'report.view_all'];

function permissionList(permissions: User['permissions']): string[] | null {
  if (Array.isArray(permissions)) return permissions;
  if (typeof permissions !== 'string') return [];
  try {
    const parsed: unknown = JSON.parse(permissions);
    return Array.isArray(parsed) ? parsed.filter((p): p is string => typeof p === 'string') : null;
  } catch {
    return null;
  }
}

/** Whether the user may see every outlet at once (the all-outlets view, copies between outlets). */
export function canViewAllOutlets(user: User | null | undefined): boolean {
  if (!user) return false;
  const role = typeof user.role_name === 'string' ? user.role_name.trim().toLowerCase() : '';
  if (VIEW_ALL_ROLES.includes(role)) return true;
  const permissions = permissionList(user.permissions);
  if (permissions === null) return false;
  return permissions.some((p) => VIEW_ALL_PERMISSIONS.includes(p));
}
