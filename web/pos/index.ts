import { Gift, Receipt, ShoppingCart } from 'lucide-react';
import { lazy } from 'react';
import { useCartStore } from '../shared/cart_store';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES } from '../shared/menu_rules';
import { CashierScreen } from './cashier_screen';

// The cashier screen is the main road and comes with the main script; the rest load when opened.
const OrdersPage = lazy(() => import('./orders/orders_page').then((m) => ({ default: m.OrdersPage })));
const CompReportPage = lazy(() =>
  import('./comp_report/comp_report_page').then((m) => ({ default: m.CompReportPage })),
);

const useCartItems = () => useCartStore((s) => s.items.reduce((sum, line) => sum + line.qty, 0));

export const pos: FeatureDeclaration = {
  name: 'pos',
  screens: {
    pos: { page: CashierScreen, fullWindow: true },
    orders: { page: OrdersPage },
    compReport: { page: CompReportPage },
  },
  entries: [
    {
      id: 'pos',
      label: 'Kasir (POS)',
      icon: ShoppingCart,
      group: 'ops',
      position: 20,
      badge: { useCount: useCartItems, look: 'count' },
    },
    { id: 'orders', label: 'Riwayat Transaksi', icon: Receipt, group: 'ops', position: 30 },
    {
      id: 'compReport',
      label: 'Laporan Complimentary',
      icon: Gift,
      roles: HR_ADMIN_ROLES,
      permission: 'report.view_outlet',
      group: 'ops',
      position: 40,
    },
  ],
};

// The cart saved across a restart belongs to the session: the start-up sequence runs it.
export { restoreDraftCart, startDraftAutosave, stopDraftAutosave } from './cart/draft_cart';
