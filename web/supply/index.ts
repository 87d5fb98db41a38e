import { Building2, FileText, Layers, PackageCheck, Wrench } from 'lucide-react';
import { lazy } from 'react';
import type { FeatureDeclaration } from '../shared/feature';

const IngredientsPage = lazy(() =>
  import('./ingredients/ingredients_page').then((m) => ({ default: m.IngredientsPage })),
);
const RecipesPanel = lazy(() => import('./recipes/recipes_panel').then((m) => ({ default: m.RecipesPanel })));
const PurchaseOrdersPage = lazy(() =>
  import('./purchase-orders/purchase_orders_page').then((m) => ({ default: m.PurchaseOrdersPage })),
);
const SuppliersPage = lazy(() => import('./suppliers/suppliers_page').then((m) => ({ default: m.SuppliersPage })));
const SuppliesPage = lazy(() => import('./supplies/supplies_page').then((m) => ({ default: m.SuppliesPage })));
const EquipmentPage = lazy(() => import('./equipment/equipment_page').then((m) => ({ default: m.EquipmentPage })));
const ExportDataPage = lazy(() => import('./export/export_page').then((m) => ({ default: m.ExportDataPage })));

export const supply: FeatureDeclaration = {
  name: 'supply',
  screens: {
    suppliers: { page: SuppliersPage },
    ingredients: { page: IngredientsPage },
    recipes: { page: RecipesPanel, title: 'Resep' },
    purchaseOrders: { page: PurchaseOrdersPage },
    supplies: { page: SuppliesPage },
    equipment: { page: EquipmentPage },
    exportData: { page: ExportDataPage, title: 'Ekspor Data Supply Chain' },
  },
  entries: [
    { id: 'ingredients', label: 'Bahan Baku', icon: Layers, group: 'catalog', position: 70 },
    { id: 'suppliers', label: 'Supplier', icon: Building2, group: 'catalog', position: 80 },
    { id: 'purchaseOrders', label: 'Purchase Order', icon: FileText, group: 'catalog', position: 90 },
    { id: 'supplies', label: 'Perlengkapan', icon: PackageCheck, group: 'catalog', position: 100 },
    { id: 'equipment', label: 'Peralatan', icon: Wrench, group: 'catalog', position: 110 },
  ],
};
