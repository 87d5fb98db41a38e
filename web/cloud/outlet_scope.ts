// Which requests are scoped to the selected outlet. A prefix matches the path as the caller
// wrote it, before the base address goes in front: "/tax" also covers "/taxes/…".

/** Organisation-wide paths: they never carry the outlet. */
export const ORG_LEVEL_PATH_PREFIXES = [
  '/auth/',
  '/products',
  '/categories',
  '/customers',
  '/users',
  '/loyalty/config',
  '/owner-pin',
  '/outlets',
  '/uploads',
  '/promotions',
  '/whatsapp',
  '/ingredient-categories',
  '/recipes',
  '/tax',
  '/verify-owner-pin',
  '/sync/',
  '/wfm/employees',
  '/wfm/me/',
  '/permission-catalog',
  '/roles',
  '/comms/shift-handovers',
  '/support',
] as const;

/** Lists whose GET goes without the outlet in the all-outlets view. */
export const ALL_OUTLETS_GET_PREFIXES = [
  '/suppliers',
  '/ingredients',
  '/ingredient-movements',
  '/supplies',
  '/equipment',
  '/purchase-orders',
  '/invoices',
  '/transactions',
  '/reports',
  '/online-orders',
  '/reservations',
  '/accounting',
  '/xendit-pos/payments',
  '/xendit-pos/reconciliation',
] as const;

function matches(path: string, prefixes: readonly string[]): boolean {
  return prefixes.some((prefix) => path.startsWith(prefix));
}

export function isOrganisationWide(method: string, path: string, viewAllOutlets: boolean): boolean {
  if (matches(path, ORG_LEVEL_PATH_PREFIXES)) return true;
  return viewAllOutlets && method.toLowerCase() === 'get' && matches(path, ALL_OUTLETS_GET_PREFIXES);
}
