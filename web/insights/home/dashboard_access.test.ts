import { describe, expect, it } from 'vitest';
import type { User } from '../../cloud/entities';
import { dashboardAccess, quickLinks } from './dashboard_access';

const OWNER = ['reports', 'accountingDashboard', 'taxDashboard', 'wfmEmployees', 'insights', 'settings'];
const MANAGER = ['wfmEmployees', 'wfmShift', 'wfmLeave', 'wfmAttendance', 'reports', 'cogs'];
const HR = ['wfmEmployees', 'wfmLeave', 'wfmPayroll', 'wfmBPJS', 'wfmAttendance', 'nationalHolidays'];
const FINANCE = ['accountingDashboard', 'cashTransactions', 'taxDashboard', 'invoices', 'reports', 'taxOptimizer'];
const MARKETING = ['promotions', 'loyalty', 'whatsapp', 'segmentation', 'customers', 'reports'];
const CASHIER = ['pos', 'orders', 'inventory', 'products', 'customers', 'settings'];
const OTHER = ['pos', 'quickTasks', 'chat', 'announcements', 'kudos', 'settings'];

// [who, role, permissions, sales, attendance, owner, links]
const cases: [string, string | null, User['permissions'], boolean, boolean, boolean, string[]][] = [
  ['owner', 'Owner', [], true, true, true, OWNER],
  ['owner, upper case with blanks', ' OWNER ', null, true, true, true, OWNER],
  ['admin.all as a list', 'Custom', ['admin.all'], true, true, true, OWNER],
  ['admin.all as JSON text', 'Custom', '["admin.all"]', true, true, true, OWNER],
  ['admin by role', 'Admin', [], false, false, false, OWNER],
  ['manager', 'Manager', [], true, true, false, MANAGER],
  ['supervisor', 'Supervisor', [], true, false, false, MANAGER],
  ['hr', 'HR', [], false, true, false, HR],
  ['HRD Staff without the attendance right', 'HRD Staff', [], false, false, false, HR],
  ['HRD Staff with it, as JSON text', 'HRD Staff', '["wfm.attendance.read"]', false, true, false, HR],
  ['finance by role', 'Finance', [], true, false, false, FINANCE],
  ['Finance Staff (a longer name)', 'Finance Staff', [], false, false, false, FINANCE],
  ['bendahara', 'Bendahara', [], true, false, false, FINANCE],
  ['marketing', 'Marketing Staff', ['reports.read'], true, false, false, MARKETING],
  ['cashier', 'Cashier', [], false, false, false, CASHIER],
  ['cashier with transactions.read as JSON text', 'Cashier', '["transactions.read"]', true, false, false, CASHIER],
  ['kitchen with accounting.read', 'Kitchen', ['accounting.read'], true, false, false, OTHER],
  ['permissions text that does not parse', 'Waiter', '["admin.all"', false, false, false, OTHER],
  ['no role', null, [], false, false, false, OTHER],
];

describe('who sees what on the home dashboard', () => {
  it.each(cases)('%s', (_who, role, permissions, sales, attendance, owner, links) => {
    const user = { id: 'u', org_id: 'o', role_name: role, permissions } as User;
    expect(dashboardAccess(user)).toEqual({ sales, attendance, owner });
    expect(quickLinks(user).map((l) => l.screen)).toEqual(links);
  });

  it('without a user shows the open links only', () => {
    expect(dashboardAccess(null)).toEqual({ sales: false, attendance: false, owner: false });
    expect(quickLinks(null).map((l) => l.screen)).toEqual(OTHER);
  });
});
