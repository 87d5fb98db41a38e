import { lazy } from 'react';
import { CalendarCheck, ChefHat, Globe, UtensilsCrossed } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';

export const foodService: FeatureDeclaration = {
  name: 'food-service',
  screens: {
    tables: { page: lazy(() => import('./tables/tables_page').then((m) => ({ default: m.TablesPage }))) },
    kds: {
      page: lazy(() => import('./kds/kitchen_display_page').then((m) => ({ default: m.KitchenDisplayPage }))),
    },
    onlineOrders: {
      page: lazy(() => import('./online-orders/online_orders_page').then((m) => ({ default: m.OnlineOrdersPage }))),
    },
    reservations: {
      page: lazy(() => import('./reservations/reservations_page').then((m) => ({ default: m.ReservationsPage }))),
    },
  },
  entries: [
    { id: 'onlineOrders', label: 'Pesanan Online', icon: Globe, group: 'ops', position: 50 },
    { id: 'tables', label: 'Meja (F&B)', icon: UtensilsCrossed, module: 'fnb', group: 'ops', position: 60 },
    { id: 'kds', label: 'Dapur (KDS)', icon: ChefHat, module: 'fnb', group: 'ops', position: 70 },
    { id: 'reservations', label: 'Reservasi', icon: CalendarCheck, module: 'fnb', group: 'ops', position: 80 },
  ],
};
