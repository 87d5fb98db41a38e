import { CreditCard, Receipt, Scale, Settings, Sparkles, Store } from 'lucide-react';
import { lazy } from 'react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES, OWNER_ONLY } from '../shared/menu_rules';

const OutletsPage = lazy(() => import('./outlets/outlets_page').then((m) => ({ default: m.OutletsPage })));
const OnboardingPage = lazy(() => import('./payments/onboarding_page').then((m) => ({ default: m.OnboardingPage })));
const ReconciliationPage = lazy(() =>
  import('./payments/reconciliation_page').then((m) => ({ default: m.ReconciliationPage })),
);
const TransactionsPage = lazy(() =>
  import('./payments/transactions_page').then((m) => ({ default: m.TransactionsPage })),
);

export const settings: FeatureDeclaration = {
  name: 'settings',
  screens: {
    settings: { page: lazy(() => import('./general/settings_page').then((m) => ({ default: m.SettingsPage }))) },
    outlets: { page: OutletsPage },
    paymentOnboarding: { page: OnboardingPage },
    paymentReconciliation: { page: ReconciliationPage },
    paymentTransactions: { page: TransactionsPage },
    changelog: {
      page: lazy(() => import('./changelog/changelog_page').then((m) => ({ default: m.ChangelogPage }))),
    },
  },
  entries: [
    {
      id: 'outlets',
      label: 'Kelola Outlet',
      icon: Store,
      roles: HR_ADMIN_ROLES,
      permission: 'settings.outlet',
      group: 'settings',
      position: 10,
    },
    {
      id: 'settings',
      label: 'Pengaturan Umum',
      icon: Settings,
      roles: HR_ADMIN_ROLES,
      permission: 'settings.outlet',
      group: 'settings',
      position: 20,
    },
    {
      id: 'paymentOnboarding',
      label: 'Pembayaran Digital',
      icon: CreditCard,
      roles: HR_ADMIN_ROLES,
      permission: 'settings.payment',
      group: 'settings',
      position: 40,
    },
    {
      id: 'paymentReconciliation',
      label: 'Rekonsiliasi',
      icon: Scale,
      roles: HR_ADMIN_ROLES,
      permission: 'settings.payment',
      group: 'settings',
      position: 50,
    },
    {
      id: 'paymentTransactions',
      label: 'Transaksi & Refund',
      icon: Receipt,
      roles: OWNER_ONLY,
      permission: 'settings.payment',
      group: 'settings',
      position: 60,
    },
    { id: 'changelog', label: 'Apa yang Baru', icon: Sparkles, group: 'settings', position: 80 },
  ],
};
