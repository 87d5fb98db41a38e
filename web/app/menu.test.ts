import { describe, expect, it } from 'vitest';
import type { User } from '../cloud/entities';
import { filterMenu, parsePermissions } from '../shared/menu_rules';
import { composeMenu, findMenuGroup, MENU_GROUPS, menuForUser, SIDEBAR_MENU } from './menu';

const ALL_IDS = SIDEBAR_MENU.flatMap((g) => g.items.map((e) => e.id));
const FNB = ['tables', 'kds', 'reservations'];

function visibleIds(user: Partial<User> | null): string[] {
  return menuForUser(user as User | null).flatMap((g) => g.items.map((e) => e.id));
}

function groupIds(key: string): string[] {
  return SIDEBAR_MENU.find((g) => g.key === key)!.items.map((e) => e.id);
}

// Entries with neither a role list nor a permission: what anyone may open.
const RULE_FREE = SIDEBAR_MENU.flatMap((g) => g.items.filter((e) => !e.roles && !e.permission).map((e) => e.id));

// The menu as it stands, top to bottom: the features' entries must compose into exactly this.
const MENU_ORDER = [
  'beranda',
  'pos',
  'orders',
  'compReport',
  'onlineOrders',
  'tables',
  'kds',
  'reservations',
  'products',
  'categories',
  'inventory',
  'stockOpname',
  'stockTransfer',
  'importData',
  'ingredients',
  'suppliers',
  'purchaseOrders',
  'supplies',
  'equipment',
  'customers',
  'crmHub',
  'crmCustomers',
  'crmInbox',
  'csAi',
  'crmLeads',
  'crmPipeline',
  'crmCampaigns',
  'loyalty',
  'promotions',
  'invoices',
  'accountingDashboard',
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
  'taxDashboard',
  'taxCalendar',
  'taxDetail',
  'payrollTax',
  'deductible',
  'taxOptimizer',
  'taxExport',
  'taxSettings',
  'taxPerOutlet',
  'reports',
  'insights',
  'forecast',
  'reorder',
  'segmentation',
  'nlquery',
  'aiExpense',
  'wfmEmployees',
  'wfmShift',
  'wfmAttendance',
  'wfmAttendanceSettings',
  'wfmPayroll',
  'wfmLoans',
  'wfmLeave',
  'wfmLeaveTypes',
  'wfmBPJS',
  'wfmTHR',
  'wfmPesangon',
  'nationalHolidays',
  'rolePermissions',
  'auditLog',
  'dataRequests',
  'outlets',
  'settings',
  'whatsapp',
  'paymentOnboarding',
  'paymentReconciliation',
  'paymentTransactions',
  'data',
  'changelog',
];

describe('the sidebar menu', () => {
  it("composes every entry once, in the menu's order", () => {
    expect(ALL_IDS).toEqual(MENU_ORDER);
  });

  it('refuses an entry twice or in a group that does not exist', () => {
    const entry = { id: 'x', label: 'X', icon: MENU_GROUPS[0].icon, group: 'ops', position: 10 };
    const feature = (entries: (typeof entry)[]) => ({ name: 'f', screens: {}, entries });
    expect(() => composeMenu([feature([entry]), feature([entry])])).toThrow('menu entry x is declared twice');
    expect(() => composeMenu([feature([{ ...entry, group: 'nowhere' }])])).toThrow('unknown group nowhere');
  });

  it('has the 92 entries of nine groups', () => {
    expect(SIDEBAR_MENU.map((g) => g.key)).toEqual([
      'ops',
      'catalog',
      'crm',
      'finance',
      'comms',
      'tax',
      'reports',
      'wfm',
      'settings',
    ]);
    expect(ALL_IDS).toHaveLength(92);
    expect(new Set(ALL_IDS).size).toBe(92);
  });

  const cashierSees = [
    ...groupIds('ops').filter((id) => id !== 'compReport'),
    ...groupIds('catalog').filter((id) => id !== 'importData'),
    'customers',
    'loyalty',
    'promotions',
    'invoices',
    ...groupIds('comms').filter((id) => id !== 'archivedRooms'),
    ...groupIds('reports'),
    'changelog',
  ];

  const cases: { who: string; user: Partial<User> | null; expected: string[] }[] = [
    { who: 'cashier', user: { role_name: 'Cashier', permissions: [] }, expected: cashierSees },
    {
      who: 'kitchen without the food-service module',
      user: { role_name: 'Kitchen', permissions: '[]', enabled_modules: [] },
      expected: cashierSees.filter((id) => !FNB.includes(id)),
    },
    {
      who: 'owner (role only, upper case and a blank)',
      user: { role_name: 'OWNER ', permissions: [] },
      expected: ALL_IDS.filter(
        (id) =>
          ![
            'importData',
            'crmHub',
            'crmCustomers',
            'crmInbox',
            'csAi',
            'crmLeads',
            'crmPipeline',
            'crmCampaigns',
          ].includes(id),
      ),
    },
    {
      who: 'admin.all with modules ["fnb"]',
      user: { role_name: 'Custom', permissions: ['admin.all'], enabled_modules: ['fnb'] },
      expected: ALL_IDS,
    },
    {
      who: 'admin.all as JSON text without food service',
      user: { role_name: 'Custom', permissions: '["admin.all"]', enabled_modules: ['retail'] },
      expected: ALL_IDS.filter((id) => !FNB.includes(id)),
    },
    {
      who: 'manager of the demo organisation',
      user: { role_name: 'Manager', permissions: ['report.view_outlet', 'settings.outlet', 'employee.view'] },
      expected: [
        ...groupIds('ops'),
        ...groupIds('catalog').filter((id) => id !== 'importData'),
        'customers',
        'csAi',
        'loyalty',
        'promotions',
        'invoices',
        'accountingDashboard',
        'cashTransactions',
        ...groupIds('comms').filter((id) => id !== 'archivedRooms'),
        ...groupIds('reports'),
        'wfmEmployees',
        'wfmShift',
        'wfmAttendance',
        'wfmPayroll',
        'wfmLoans',
        'wfmLeave',
        'dataRequests',
        'outlets',
        'settings',
        'changelog',
      ],
    },
    {
      who: 'finance staff with the tax permission only',
      user: { role_name: 'Finance Staff', permissions: ['finance.tax_view'] },
      expected: [...cashierSees, ...groupIds('tax').filter((id) => id !== 'taxExport')],
    },
    // Knowing nothing about the user must not open finance, tax or staff pages.
    { who: 'an unreadable stored user', user: null, expected: RULE_FREE },
    { who: 'no role name and unparseable permissions', user: { permissions: 'not json' }, expected: RULE_FREE },
  ];

  it.each(cases)('shows $who the right entries', ({ user, expected }) => {
    expect(new Set(visibleIds(user))).toEqual(new Set(expected));
  });

  it('keeps the menu order and drops emptied groups', () => {
    const groups = menuForUser({ id: 'u', org_id: 'o', role_name: 'Cashier', permissions: [] });
    expect(groups.map((g) => g.key)).toEqual(['ops', 'catalog', 'crm', 'comms', 'reports', 'settings']);
    expect(filterMenu(SIDEBAR_MENU, 'owner', new Set(), ['fnb'])[0].items.map((e) => e.id)).toEqual(groupIds('ops'));
  });

  it('reads permissions from a list or its JSON text, counting text members only', () => {
    expect(parsePermissions(['a', 3, 'b'])).toEqual(new Set(['a', 'b']));
    expect(parsePermissions('["a",{"x":1}]')).toEqual(new Set(['a']));
    expect(parsePermissions('{"a":1}')).toEqual(new Set());
    expect(parsePermissions(undefined)).toEqual(new Set());
  });

  it('finds the group of a screen', () => {
    expect(findMenuGroup('journals')).toBe('finance');
    expect(findMenuGroup('changelog')).toBe('settings');
    expect(findMenuGroup('chatRoom')).toBeNull();
  });
});
