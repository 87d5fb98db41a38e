// What the home dashboard shows whom: three views by role and permission, and the quick links
// of the first role rule that matches.
import type { User } from '../../cloud/entities';
import { normaliseRole, parsePermissions } from '../../shared/menu_rules';

export interface DashboardAccess {
  /** Today's sales against yesterday, the trend and the break-even card. */
  sales: boolean;
  /** Present staff and pending leave. */
  attendance: boolean;
  /** The organisation's latest activity. */
  owner: boolean;
}

const SALES_ROLES = ['owner', 'manager', 'supervisor', 'finance', 'accountant', 'bendahara'];
const SALES_PERMISSIONS = ['reports.read', 'accounting.read', 'transactions.read'];
const ATTENDANCE_ROLES = ['owner', 'manager', 'hr'];

export function dashboardAccess(user: User | null | undefined): DashboardAccess {
  const role = normaliseRole(user?.role_name);
  const permissions = parsePermissions(user?.permissions);
  const all = permissions.has('admin.all');
  return {
    sales: all || SALES_ROLES.includes(role) || SALES_PERMISSIONS.some((p) => permissions.has(p)),
    attendance: all || ATTENDANCE_ROLES.includes(role) || permissions.has('wfm.attendance.read'),
    owner: all || role === 'owner',
  };
}

export interface QuickLink {
  screen: string;
  label: string;
}

const link = (screen: string, label: string): QuickLink => ({ screen, label });

const QUICK_LINK_RULES: { matches(role: string, all: boolean): boolean; links: QuickLink[] }[] = [
  {
    matches: (role, all) => all || role === 'owner' || role === 'admin',
    links: [
      link('reports', 'Laporan'),
      link('accountingDashboard', 'Akuntansi'),
      link('taxDashboard', 'Pajak'),
      link('wfmEmployees', 'Karyawan'),
      link('insights', 'AI Insights'),
      link('settings', 'Pengaturan'),
    ],
  },
  {
    matches: (role) => role === 'manager' || role === 'supervisor',
    links: [
      link('wfmEmployees', 'Karyawan'),
      link('wfmShift', 'Jadwal'),
      link('wfmLeave', 'Cuti'),
      link('wfmAttendance', 'Absensi'),
      link('reports', 'Laporan'),
      link('cogs', 'COGS / BEP'),
    ],
  },
  {
    matches: (role) => role.includes('hr'),
    links: [
      link('wfmEmployees', 'Karyawan'),
      link('wfmLeave', 'Cuti'),
      link('wfmPayroll', 'Payroll'),
      link('wfmBPJS', 'BPJS/THR'),
      link('wfmAttendance', 'Absensi'),
      link('nationalHolidays', 'Hari Libur'),
    ],
  },
  {
    matches: (role) => ['finance', 'accountant', 'bendahara'].some((r) => role.includes(r)),
    links: [
      link('accountingDashboard', 'Akuntansi'),
      link('cashTransactions', 'Kas'),
      link('taxDashboard', 'Pajak'),
      link('invoices', 'Faktur'),
      link('reports', 'Laporan'),
      link('taxOptimizer', 'Optimasi Pajak'),
    ],
  },
  {
    matches: (role) => role.includes('marketing'),
    links: [
      link('promotions', 'Promosi'),
      link('loyalty', 'Loyalty'),
      link('whatsapp', 'WhatsApp'),
      link('segmentation', 'Segmentasi'),
      link('customers', 'Pelanggan'),
      link('reports', 'Laporan'),
    ],
  },
  {
    matches: (role) => role === 'cashier',
    links: [
      link('pos', 'Kasir'),
      link('orders', 'Riwayat'),
      link('inventory', 'Stok'),
      link('products', 'Produk'),
      link('customers', 'Pelanggan'),
      link('settings', 'Pengaturan'),
    ],
  },
];

const OTHER_LINKS = [
  link('pos', 'Kasir'),
  link('quickTasks', 'Tugas'),
  link('chat', 'Chat'),
  link('announcements', 'Pengumuman'),
  link('kudos', 'Apresiasi'),
  link('settings', 'Pengaturan'),
];

export function quickLinks(user: User | null | undefined): QuickLink[] {
  const role = normaliseRole(user?.role_name);
  const all = parsePermissions(user?.permissions).has('admin.all');
  return QUICK_LINK_RULES.find((r) => r.matches(role, all))?.links ?? OTHER_LINKS;
}
