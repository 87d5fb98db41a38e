// Who passes the gate without a PIN: these roles exactly as written, or anyone holding
// "admin.all". Permissions arrive as a list or as its JSON text; both count.
export const APPROVAL_EXEMPT_ROLES = ['Owner', 'Manager', 'Admin', 'HR'] as const;

export interface GateUser {
  role_name?: string | null;
  permissions?: unknown;
}

function permissionList(permissions: unknown): unknown[] {
  if (Array.isArray(permissions)) return permissions;
  if (typeof permissions !== 'string') return [];
  try {
    const parsed: unknown = JSON.parse(permissions);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

export function isApprovalExempt(user: GateUser | null | undefined): boolean {
  if (!user) return false;
  const role = typeof user.role_name === 'string' ? user.role_name.trim() : '';
  if ((APPROVAL_EXEMPT_ROLES as readonly string[]).includes(role)) return true;
  return permissionList(user.permissions).includes('admin.all');
}
