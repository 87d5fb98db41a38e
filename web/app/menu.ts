// The menu of screens and who sees which entry. The server enforces every right on its own;
// this only keeps the menu to what the user can use.
import type { LucideIcon } from 'lucide-react';
import {
  AlarmClock,
  BadgePercent,
  BarChart3,
  BookOpen,
  Boxes,
  Brain,
  Briefcase,
  Building2,
  CalendarCheck,
  CalendarDays,
  CalendarRange,
  ChefHat,
  ClipboardCheck,
  ClipboardList,
  Coins,
  CreditCard,
  Database,
  FileBarChart,
  FileSpreadsheet,
  FileText,
  Gift,
  Globe,
  Handshake,
  HeartHandshake,
  History,
  Home,
  Landmark,
  Layers,
  ListChecks,
  Lock,
  Megaphone,
  MessageCircle,
  MessageSquare,
  Package,
  PackageCheck,
  PieChart,
  Receipt,
  Repeat,
  Scale,
  ScrollText,
  Settings,
  ShieldCheck,
  ShoppingCart,
  Sparkles,
  Store,
  Tags,
  Target,
  TrendingUp,
  Truck,
  Upload,
  UserCog,
  Users,
  UtensilsCrossed,
  Wallet,
  Wrench,
  Zap,
} from 'lucide-react';
import type { User } from '../cloud/entities';

export const MANAGER_ROLES = ['owner', 'manager', 'hr', 'admin'] as const;
export const HR_ADMIN_ROLES = ['owner', 'hr', 'admin'] as const;
const OWNER_ONLY = ['owner'] as const;

export interface MenuEntry {
  id: string;
  label: string;
  icon: LucideIcon;
  roles?: readonly string[];
  permission?: string | readonly string[];
  module?: string;
}

export interface MenuGroup {
  key: string;
  label: string;
  icon: LucideIcon;
  /** A small lock after the label. */
  locked?: boolean;
  items: MenuEntry[];
}

const M = MANAGER_ROLES;
const H = HR_ADMIN_ROLES;

export const SIDEBAR_MENU: readonly MenuGroup[] = [
  {
    key: 'ops',
    label: 'Operasional',
    icon: Store,
    items: [
      { id: 'beranda', label: 'Beranda', icon: Home },
      { id: 'pos', label: 'Kasir (POS)', icon: ShoppingCart },
      { id: 'orders', label: 'Riwayat Transaksi', icon: Receipt },
      { id: 'compReport', label: 'Laporan Complimentary', icon: Gift, roles: H, permission: 'report.view_outlet' },
      { id: 'onlineOrders', label: 'Pesanan Online', icon: Globe },
      { id: 'tables', label: 'Meja (F&B)', icon: UtensilsCrossed, module: 'fnb' },
      { id: 'kds', label: 'Dapur (KDS)', icon: ChefHat, module: 'fnb' },
      { id: 'reservations', label: 'Reservasi', icon: CalendarCheck, module: 'fnb' },
    ],
  },
  {
    key: 'catalog',
    label: 'Produk & Stok',
    icon: Package,
    items: [
      { id: 'products', label: 'Kelola Produk', icon: Package },
      { id: 'categories', label: 'Kategori', icon: Tags },
      { id: 'inventory', label: 'Stok Produk', icon: Boxes },
      { id: 'stockOpname', label: 'Stock Opname', icon: ClipboardCheck },
      { id: 'stockTransfer', label: 'Transfer Outlet', icon: Truck },
      {
        id: 'importData',
        label: 'Impor Data',
        icon: Upload,
        permission: ['product.import', 'customer.import', 'supply.supplier.import'],
      },
      { id: 'ingredients', label: 'Bahan Baku', icon: Layers },
      { id: 'suppliers', label: 'Supplier', icon: Building2 },
      { id: 'purchaseOrders', label: 'Purchase Order', icon: FileText },
      { id: 'supplies', label: 'Perlengkapan', icon: PackageCheck },
      { id: 'equipment', label: 'Peralatan', icon: Wrench },
    ],
  },
  {
    key: 'crm',
    label: 'Pelanggan',
    icon: Users,
    items: [
      { id: 'customers', label: 'Data Pelanggan', icon: Users },
      { id: 'crmHub', label: 'CRM Pelanggan', icon: HeartHandshake, permission: 'customer.view' },
      { id: 'crmCustomers', label: 'Pelanggan 360', icon: Target, permission: 'customer.view' },
      { id: 'crmInbox', label: 'Tindak Lanjut', icon: ListChecks, permission: ['sales.followup', 'customer.view'] },
      {
        id: 'csAi',
        label: 'CS AI',
        icon: MessageSquare,
        permission: ['cs_ai.inbox.view', 'cs_ai.inbox.reply', 'cs_ai.settings.manage', 'settings.outlet'],
      },
      { id: 'crmLeads', label: 'Leads B2B', icon: Briefcase, permission: 'sales.lead.view' },
      { id: 'crmPipeline', label: 'Pipeline Deal', icon: Handshake, permission: 'sales.deal.view' },
      { id: 'crmCampaigns', label: 'Kampanye', icon: Megaphone, permission: 'marketing.campaign.view' },
      { id: 'loyalty', label: 'Program Loyalty', icon: Gift },
      { id: 'promotions', label: 'Promosi & Diskon', icon: BadgePercent },
      { id: 'invoices', label: 'Faktur / Piutang', icon: ScrollText },
    ],
  },
  {
    key: 'finance',
    label: 'Keuangan',
    icon: Wallet,
    items: [
      { id: 'accountingDashboard', label: 'Dashboard', icon: PieChart, roles: M, permission: 'finance.pl_view' },
      { id: 'cashTransactions', label: 'Kas Masuk/Keluar', icon: Coins, roles: M, permission: 'finance.cashflow_view' },
      { id: 'journals', label: 'Jurnal Umum', icon: BookOpen, roles: H, permission: 'finance.pl_view' },
      { id: 'generalLedger', label: 'Buku Besar', icon: BookOpen, roles: H, permission: 'finance.pl_view' },
      { id: 'incomeStatement', label: 'Laba Rugi', icon: TrendingUp, roles: H, permission: 'finance.pl_view' },
      { id: 'balanceSheet', label: 'Neraca', icon: Scale, roles: H, permission: 'finance.pl_view' },
      { id: 'trialBalance', label: 'Neraca Saldo', icon: Scale, roles: H, permission: 'finance.pl_view' },
      { id: 'cogs', label: 'COGS & BEP Target', icon: Target, roles: H, permission: 'finance.pl_view' },
      { id: 'cashFlow', label: 'Arus Kas', icon: TrendingUp, roles: H, permission: 'finance.cashflow_view' },
      { id: 'bankReconciliation', label: 'Rekonsiliasi Bank', icon: Landmark, roles: H, permission: 'finance.cashflow_view' },
      { id: 'budget', label: 'Anggaran vs Aktual', icon: BarChart3, roles: H, permission: 'finance.pl_view' },
      { id: 'chartOfAccounts', label: 'Bagan Akun', icon: ListChecks, roles: H, permission: 'finance.pl_view' },
      { id: 'fiscalClose', label: 'Tutup Periode', icon: Lock, roles: H, permission: 'finance.pl_view' },
    ],
  },
  {
    key: 'comms',
    label: 'Komunikasi',
    icon: MessageCircle,
    items: [
      { id: 'chat', label: 'Chat', icon: MessageCircle },
      { id: 'quickTasks', label: 'Tugas', icon: ListChecks },
      { id: 'announcements', label: 'Pengumuman', icon: Megaphone },
      { id: 'shiftHandover', label: 'Handover', icon: Repeat },
      { id: 'archivedRooms', label: 'Riwayat Grup', icon: History, roles: H },
      { id: 'kudos', label: 'Apresiasi', icon: Sparkles },
      { id: 'templates', label: 'Template Tugas', icon: ClipboardList },
      { id: 'recurring', label: 'Tugas Berulang', icon: AlarmClock },
      { id: 'autoDetection', label: 'Keyword Otomatis', icon: Zap },
      { id: 'autoRules', label: 'Rule POS Otomatis', icon: Zap },
    ],
  },
  {
    key: 'tax',
    label: 'Pajak',
    icon: Landmark,
    items: [
      { id: 'taxDashboard', label: 'Dashboard Pajak', icon: PieChart, roles: H, permission: 'finance.tax_view' },
      { id: 'taxCalendar', label: 'Kalender Pajak', icon: CalendarDays, roles: H, permission: 'finance.tax_view' },
      { id: 'taxDetail', label: 'Detail Pajak', icon: FileBarChart, roles: H, permission: 'finance.tax_view' },
      { id: 'payrollTax', label: 'PPh 21 Karyawan', icon: Users, roles: H, permission: 'finance.tax_view' },
      { id: 'deductible', label: 'Biaya Pengurang', icon: Receipt, roles: H, permission: 'finance.tax_view' },
      { id: 'taxOptimizer', label: 'Optimasi Pajak', icon: Sparkles, roles: H, permission: 'finance.tax_view' },
      { id: 'taxExport', label: 'Ekspor Data Pajak', icon: FileSpreadsheet, roles: H, permission: 'finance.tax_export' },
      { id: 'taxSettings', label: 'Pengaturan Pajak', icon: Settings, roles: H, permission: 'finance.tax_view' },
      { id: 'taxPerOutlet', label: 'Pajak per Outlet', icon: Store, roles: H, permission: 'finance.tax_view' },
    ],
  },
  {
    key: 'reports',
    label: 'Laporan & AI',
    icon: BarChart3,
    items: [
      { id: 'reports', label: 'Laporan Penjualan', icon: BarChart3 },
      { id: 'insights', label: 'AI Insights', icon: Brain },
      { id: 'forecast', label: 'Prediksi Penjualan', icon: TrendingUp },
      { id: 'reorder', label: 'Smart Reorder', icon: Repeat },
      { id: 'segmentation', label: 'Segmentasi Pelanggan', icon: PieChart },
      { id: 'nlquery', label: 'Quilby AI', icon: Sparkles },
      { id: 'aiExpense', label: 'Catat Pengeluaran AI', icon: Receipt },
    ],
  },
  {
    key: 'wfm',
    label: 'Workforce (WFM)',
    icon: UserCog,
    items: [
      { id: 'wfmEmployees', label: 'Karyawan (WFM)', icon: Users, roles: M, permission: 'employee.view' },
      { id: 'wfmShift', label: 'Jadwal Kerja', icon: CalendarRange, roles: M, permission: 'employee.schedule' },
      { id: 'wfmAttendance', label: 'Laporan Absensi', icon: ClipboardCheck, roles: M, permission: 'wfm.attendance.read' },
      {
        id: 'wfmAttendanceSettings',
        label: 'Pengaturan Absensi',
        icon: Settings,
        roles: H,
        permission: 'wfm.attendance.admin',
      },
      { id: 'wfmPayroll', label: 'Payroll', icon: Wallet, roles: M, permission: 'wfm.payroll.read' },
      { id: 'wfmLoans', label: 'Bon / Kasbon', icon: Coins, roles: M, permission: 'wfm.payroll.read' },
      { id: 'wfmLeave', label: 'Cuti & Izin', icon: CalendarDays, roles: M, permission: 'wfm.leave.read' },
      { id: 'wfmLeaveTypes', label: 'Jenis Cuti', icon: ListChecks, roles: H, permission: 'wfm.leave.write' },
      { id: 'wfmBPJS', label: 'BPJS', icon: ShieldCheck, roles: H, permission: 'wfm.compliance.bpjs' },
      { id: 'wfmTHR', label: 'THR', icon: Gift, roles: H, permission: 'wfm.compliance.thr' },
      { id: 'wfmPesangon', label: 'Pesangon', icon: FileText, roles: H, permission: 'wfm.compliance.pesangon' },
      { id: 'nationalHolidays', label: 'Hari Libur Nasional', icon: CalendarDays, roles: H, permission: 'wfm.leave.write' },
      { id: 'rolePermissions', label: 'Role & Permission', icon: ShieldCheck, roles: OWNER_ONLY, permission: 'settings.roles' },
      { id: 'auditLog', label: 'Audit Log', icon: History, roles: H },
      { id: 'dataRequests', label: 'Permintaan Data (PDP)', icon: Database, roles: H, permission: 'employee.view' },
    ],
  },
  {
    key: 'settings',
    label: 'Pengaturan',
    icon: Settings,
    locked: true,
    items: [
      { id: 'outlets', label: 'Kelola Outlet', icon: Store, roles: H, permission: 'settings.outlet' },
      { id: 'settings', label: 'Pengaturan Umum', icon: Settings, roles: H, permission: 'settings.outlet' },
      { id: 'whatsapp', label: 'WhatsApp', icon: MessageCircle, roles: H, permission: 'settings.integration' },
      { id: 'paymentOnboarding', label: 'Pembayaran Digital', icon: CreditCard, roles: H, permission: 'settings.payment' },
      { id: 'paymentReconciliation', label: 'Rekonsiliasi', icon: Scale, roles: H, permission: 'settings.payment' },
      { id: 'paymentTransactions', label: 'Transaksi & Refund', icon: Receipt, roles: OWNER_ONLY, permission: 'settings.payment' },
      { id: 'data', label: 'Kelola Data', icon: Database, roles: H },
      { id: 'changelog', label: 'Apa yang Baru', icon: Sparkles },
    ],
  },
];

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
export function filterMenu(
  menu: readonly MenuGroup[],
  roleName: unknown,
  permissions: ReadonlySet<string>,
  modules: readonly string[] | null,
): MenuGroup[] {
  const role = normaliseRole(roleName);
  return menu
    .map((group) => ({ ...group, items: group.items.filter((e) => isMenuItemVisible(e, role, permissions, modules)) }))
    .filter((group) => group.items.length > 0);
}

/** The menu of one signed-in user (or of nobody, when the stored user is unreadable). */
export function menuForUser(user: User | null | undefined, menu: readonly MenuGroup[] = SIDEBAR_MENU): MenuGroup[] {
  return filterMenu(menu, user?.role_name, parsePermissions(user?.permissions), enabledModules(user));
}

export function findMenuGroup(screenId: string, menu: readonly MenuGroup[] = SIDEBAR_MENU): string | null {
  return menu.find((g) => g.items.some((e) => e.id === screenId))?.key ?? null;
}
