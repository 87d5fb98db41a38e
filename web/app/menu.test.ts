import { describe, expect, it } from 'vitest';
import type { User } from '../cloud/entities';
import { filterMenu, findMenuGroup, menuForUser, parsePermissions, SIDEBAR_MENU } from './menu';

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

describe('the sidebar menu', () => {
  it('has the 92 entries of nine groups', () => {
    expect(SIDEBAR_MENU.map((g) => g.key)).toEqual(['ops', 'catalog', 'crm', 'finance', 'comms', 'tax', 'reports', 'wfm', 'settings']);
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
    { who: 'owner (role only, upper case and a blank)', user: { role_name: 'OWNER ', permissions: [] }, expected: ALL_IDS.filter((id) => !['importData', 'crmHub', 'crmCustomers', 'crmInbox', 'csAi', 'crmLeads', 'crmPipeline', 'crmCampaigns'].includes(id)) },
    { who: 'admin.all with modules ["fnb"]', user: { role_name: 'Custom', permissions: ['admin.all'], enabled_modules: ['fnb'] }, expected: ALL_IDS },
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
        'customers', 'csAi', 'loyalty', 'promotions', 'invoices',
        'accountingDashboard', 'cashTransactions',
        ...groupIds('comms').filter((id) => id !== 'archivedRooms'),
        ...groupIds('reports'),
        'wfmEmployees', 'wfmShift', 'wfmAttendance', 'wfmPayroll', 'wfmLoans', 'wfmLeave', 'dataRequests',
        'outlets', 'settings', 'changelog',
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
