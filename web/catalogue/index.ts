import { lazy } from 'react';
import { Boxes, ClipboardCheck, Package, Tags, Truck, Upload } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';

export const catalogue: FeatureDeclaration = {
  name: 'catalogue',
  screens: {
    products: { page: lazy(() => import('./products_page').then((m) => ({ default: m.ProductsPage }))) },
    categories: { page: lazy(() => import('./categories_page').then((m) => ({ default: m.CategoriesPage }))) },
    inventory: { page: lazy(() => import('./inventory_page').then((m) => ({ default: m.InventoryPage }))) },
    stockOpname: {
      page: lazy(() => import('./opname/stock_opname_page').then((m) => ({ default: m.StockOpnamePage }))),
    },
    stockTransfer: {
      page: lazy(() => import('./transfers/stock_transfer_page').then((m) => ({ default: m.StockTransferPage }))),
    },
    importData: { page: lazy(() => import('./import/import_page').then((m) => ({ default: m.ImportDataPage }))) },
  },
  entries: [
    { id: 'products', label: 'Kelola Produk', icon: Package, group: 'catalog', position: 10 },
    { id: 'categories', label: 'Kategori', icon: Tags, group: 'catalog', position: 20 },
    { id: 'inventory', label: 'Stok Produk', icon: Boxes, group: 'catalog', position: 30 },
    { id: 'stockOpname', label: 'Stock Opname', icon: ClipboardCheck, group: 'catalog', position: 40 },
    { id: 'stockTransfer', label: 'Transfer Outlet', icon: Truck, group: 'catalog', position: 50 },
    {
      id: 'importData',
      label: 'Impor Data',
      icon: Upload,
      permission: ['product.import', 'customer.import', 'supply.supplier.import'],
      group: 'catalog',
      position: 60,
    },
  ],
};
