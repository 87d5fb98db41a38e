// Every feature guide, one per menu screen, in the help centre's order; the help centre groups
// them under their group labels in the order the groups first occur.
import { CATALOG_GUIDES } from './catalog_guides';
import { COMMS_GUIDES } from './comms_guides';
import { CRM_GUIDES } from './crm_guides';
import type { FeatureGuide } from './feature_guide';
import { FINANCE_GUIDES } from './finance_guides';
import { OPS_GUIDES } from './ops_guides';
import { REPORTS_GUIDES } from './reports_guides';
import { SETTINGS_GUIDES } from './settings_guides';
import { TAX_GUIDES } from './tax_guides';
import { WFM_GUIDES } from './wfm_guides';

export type { FeatureGuide } from './feature_guide';

const GUIDE_ORDER = [
  'beranda',
  'pos',
  'orders',
  'products',
  'categories',
  'inventory',
  'customers',
  'invoices',
  'tables',
  'reports',
  'insights',
  'accountingDashboard',
  'taxDashboard',
  'settings',
  'compReport',
  'onlineOrders',
  'kds',
  'reservations',
  'stockOpname',
  'stockTransfer',
  'ingredients',
  'suppliers',
  'purchaseOrders',
  'supplies',
  'equipment',
  'loyalty',
  'promotions',
  'cashTransactions',
  'journals',
  'generalLedger',
  'incomeStatement',
  'balanceSheet',
  'trialBalance',
  'cogs',
  'cashFlow',
  'bankReconciliation',
  'budget',
  'chartOfAccounts',
  'fiscalClose',
  'forecast',
  'reorder',
  'segmentation',
  'nlquery',
  'chat',
  'quickTasks',
  'announcements',
  'shiftHandover',
  'archivedRooms',
  'kudos',
  'templates',
  'recurring',
  'autoDetection',
  'autoRules',
  'taxDetail',
  'payrollTax',
  'deductible',
  'taxOptimizer',
  'taxExport',
  'taxSettings',
  'wfmEmployees',
  'wfmShift',
  'wfmAttendance',
  'wfmAttendanceSettings',
  'wfmPayroll',
  'wfmLeave',
  'wfmLeaveTypes',
  'wfmBPJS',
  'wfmTHR',
  'wfmPesangon',
  'nationalHolidays',
  'rolePermissions',
  'auditLog',
  'outlets',
  'whatsapp',
  'paymentOnboarding',
  'paymentReconciliation',
  'paymentTransactions',
  'data',
] as const;

const WRITTEN = new Map(
  [
    ...OPS_GUIDES,
    ...CATALOG_GUIDES,
    ...CRM_GUIDES,
    ...FINANCE_GUIDES,
    ...COMMS_GUIDES,
    ...TAX_GUIDES,
    ...REPORTS_GUIDES,
    ...WFM_GUIDES,
    ...SETTINGS_GUIDES,
  ].map((g) => [g.screen, g]),
);

export const FEATURE_GUIDES: readonly FeatureGuide[] = GUIDE_ORDER.map((screen) => {
  const guide = WRITTEN.get(screen);
  // A screen in the order without its texts would vanish from the help centre unnoticed.
  if (!guide) throw new Error(`no guide written for ${screen}`);
  return guide;
});

/** The guide of a screen, if it has one. */
export function findFeatureGuide(screen: string): FeatureGuide | undefined {
  return FEATURE_GUIDES.find((g) => g.screen === screen);
}

/** The guides under their group labels, the groups in the order they first occur. */
export function guidesByGroup(guides: readonly FeatureGuide[] = FEATURE_GUIDES): [string, FeatureGuide[]][] {
  const groups = new Map<string, FeatureGuide[]>();
  for (const g of guides) {
    const list = groups.get(g.group);
    if (list) list.push(g);
    else groups.set(g.group, [g]);
  }
  return [...groups];
}
