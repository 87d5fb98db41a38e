import { BarChart3, Brain, Database, Home, Receipt, Repeat, Sparkles, TrendingUp } from 'lucide-react';
import { lazy } from 'react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES } from '../shared/menu_rules';
import { PlaceholderPage } from '../ui/placeholder_page';

export const insights: FeatureDeclaration = {
  name: 'insights',
  screens: {
    beranda: { page: lazy(() => import('./home/home_dashboard').then((m) => ({ default: m.HomeDashboard }))) },
    reports: { page: PlaceholderPage },
    data: { page: PlaceholderPage },
    insights: { page: PlaceholderPage },
    reorder: { page: PlaceholderPage },
    forecast: { page: PlaceholderPage },
    nlquery: { page: PlaceholderPage },
    aiExpense: { page: PlaceholderPage },
  },
  entries: [
    { id: 'beranda', label: 'Beranda', icon: Home, group: 'ops', position: 10 },
    { id: 'reports', label: 'Laporan Penjualan', icon: BarChart3, group: 'reports', position: 10 },
    { id: 'insights', label: 'AI Insights', icon: Brain, group: 'reports', position: 20 },
    { id: 'forecast', label: 'Prediksi Penjualan', icon: TrendingUp, group: 'reports', position: 30 },
    { id: 'reorder', label: 'Smart Reorder', icon: Repeat, group: 'reports', position: 40 },
    { id: 'nlquery', label: 'Quilby AI', icon: Sparkles, group: 'reports', position: 60 },
    { id: 'aiExpense', label: 'Catat Pengeluaran AI', icon: Receipt, group: 'reports', position: 70 },
    { id: 'data', label: 'Kelola Data', icon: Database, roles: HR_ADMIN_ROLES, group: 'settings', position: 70 },
  ],
};
