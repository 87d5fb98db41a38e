import { BarChart3, BookOpen, Coins, Landmark, ListChecks, Lock, PieChart, Scale, ScrollText, Target, TrendingUp } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES, MANAGER_ROLES } from '../shared/menu_rules';
import { PlaceholderPage } from '../ui/placeholder_page';

export const accounting: FeatureDeclaration = {
  name: 'accounting',
  screens: {
    invoices: { page: PlaceholderPage },
    accountingDashboard: { page: PlaceholderPage },
    journals: { page: PlaceholderPage },
    generalLedger: { page: PlaceholderPage },
    incomeStatement: { page: PlaceholderPage },
    balanceSheet: { page: PlaceholderPage },
    cashTransactions: { page: PlaceholderPage },
    bankReconciliation: { page: PlaceholderPage },
    chartOfAccounts: { page: PlaceholderPage },
    budget: { page: PlaceholderPage },
    trialBalance: { page: PlaceholderPage },
    cogs: { page: PlaceholderPage },
    cashFlow: { page: PlaceholderPage },
    fiscalClose: { page: PlaceholderPage },
  },
  entries: [
    { id: 'invoices', label: 'Faktur / Piutang', icon: ScrollText, group: 'crm', position: 110 },
    { id: 'accountingDashboard', label: 'Dashboard', icon: PieChart, roles: MANAGER_ROLES, permission: 'finance.pl_view', group: 'finance', position: 10 },
    { id: 'cashTransactions', label: 'Kas Masuk/Keluar', icon: Coins, roles: MANAGER_ROLES, permission: 'finance.cashflow_view', group: 'finance', position: 20 },
    { id: 'journals', label: 'Jurnal Umum', icon: BookOpen, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 30 },
    { id: 'generalLedger', label: 'Buku Besar', icon: BookOpen, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 40 },
    { id: 'incomeStatement', label: 'Laba Rugi', icon: TrendingUp, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 50 },
    { id: 'balanceSheet', label: 'Neraca', icon: Scale, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 60 },
    { id: 'trialBalance', label: 'Neraca Saldo', icon: Scale, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 70 },
    { id: 'cogs', label: 'COGS & BEP Target', icon: Target, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 80 },
    { id: 'cashFlow', label: 'Arus Kas', icon: TrendingUp, roles: HR_ADMIN_ROLES, permission: 'finance.cashflow_view', group: 'finance', position: 90 },
    { id: 'bankReconciliation', label: 'Rekonsiliasi Bank', icon: Landmark, roles: HR_ADMIN_ROLES, permission: 'finance.cashflow_view', group: 'finance', position: 100 },
    { id: 'budget', label: 'Anggaran vs Aktual', icon: BarChart3, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 110 },
    { id: 'chartOfAccounts', label: 'Bagan Akun', icon: ListChecks, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 120 },
    { id: 'fiscalClose', label: 'Tutup Periode', icon: Lock, roles: HR_ADMIN_ROLES, permission: 'finance.pl_view', group: 'finance', position: 130 },
  ],
};
