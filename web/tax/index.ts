import { CalendarDays, FileBarChart, FileSpreadsheet, PieChart, Receipt, Settings, Sparkles, Store, Users } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES } from '../shared/menu_rules';
import { PlaceholderPage } from '../ui/placeholder_page';

export const tax: FeatureDeclaration = {
  name: 'tax',
  screens: {
    taxReport: { page: PlaceholderPage, title: 'Laporan Pajak Tahunan' },
    taxDashboard: { page: PlaceholderPage },
    taxDetail: { page: PlaceholderPage },
    taxOptimizer: { page: PlaceholderPage },
    taxExport: { page: PlaceholderPage },
    taxSettings: { page: PlaceholderPage },
    taxPerOutlet: { page: PlaceholderPage },
    taxCalendar: { page: PlaceholderPage },
    taxFiscalCorrections: { page: PlaceholderPage, title: 'Koreksi Fiskal' },
    taxFixedAssets: { page: PlaceholderPage, title: 'Aset Tetap' },
    taxAnnualRecon: { page: PlaceholderPage, title: 'Rekonsiliasi Pajak Tahunan' },
    taxSptAnnual: { page: PlaceholderPage, title: 'Draf SPT Tahunan' },
    payrollTax: { page: PlaceholderPage },
    deductible: { page: PlaceholderPage },
  },
  entries: [
    { id: 'taxDashboard', label: 'Dashboard Pajak', icon: PieChart, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 10 },
    { id: 'taxCalendar', label: 'Kalender Pajak', icon: CalendarDays, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 20 },
    { id: 'taxDetail', label: 'Detail Pajak', icon: FileBarChart, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 30 },
    { id: 'payrollTax', label: 'PPh 21 Karyawan', icon: Users, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 40 },
    { id: 'deductible', label: 'Biaya Pengurang', icon: Receipt, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 50 },
    { id: 'taxOptimizer', label: 'Optimasi Pajak', icon: Sparkles, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 60 },
    { id: 'taxExport', label: 'Ekspor Data Pajak', icon: FileSpreadsheet, roles: HR_ADMIN_ROLES, permission: 'finance.tax_export', group: 'tax', position: 70 },
    { id: 'taxSettings', label: 'Pengaturan Pajak', icon: Settings, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 80 },
    { id: 'taxPerOutlet', label: 'Pajak per Outlet', icon: Store, roles: HR_ADMIN_ROLES, permission: 'finance.tax_view', group: 'tax', position: 90 },
  ],
};
