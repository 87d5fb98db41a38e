// The screen "pos": shift bar, product grid and cart; paying swaps in the checkout.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { LayoutGrid, LogOut, Search, UtensilsCrossed, X } from 'lucide-react';
import { useAuthStore } from '../cloud/auth_store';
import { useCartStore } from '../shared/cart_store';
import { useScreenStore } from '../shared/screen_store';
import { useStockMapStore } from '../shared/stock_map_store';
import { useSyncStore } from '../local-data/sync_store';
import { canAddMore, stockLimit } from './cart/cart_math';
import { CartPanel } from './cart/cart_panel';
import { foodServiceOn } from './cart/fnb';
import { CheckoutScreen } from './checkout/checkout_screen';
import {
  type Catalogue,
  filterProducts,
  loadCatalogue,
  type PosProduct,
  type PosVariant,
  searchIndex,
} from './screen/catalogue';
import { ProductGrid, ProductGridSkeleton, VariantPicker } from './screen/product_grid';
import { ShiftBar } from './shift/shift_bar';
import { ShiftGate } from './shift/shift_gate';

const EMPTY: Catalogue = { products: [], categories: [], customers: [] };

function useCatalogue() {
  const outletId = useAuthStore((s) => s.outletId);
  // Raised only by a pull that changed products, variants or categories: a sync that brought
  // none leaves the catalogue as it is.
  const catalogVersion = useSyncStore((s) => s.catalogVersion);
  const [catalogue, setCatalogue] = useState<Catalogue>(EMPTY);
  const [loading, setLoading] = useState(true);
  const [serial, setSerial] = useState(0);

  useEffect(() => {
    let live = true;
    setLoading(true);
    void loadCatalogue(outletId).then((loaded) => {
      if (!live) return;
      if (loaded) setCatalogue(loaded);
      else {
        setCatalogue(EMPTY);
        toast.error('Gagal memuat data produk');
      }
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [outletId, catalogVersion, serial]);

  return { catalogue, loading, reload: () => setSerial((n) => n + 1) };
}

export function CashierScreen() {
  const { catalogue, loading, reload } = useCatalogue();
  const user = useAuthStore((s) => s.user);
  const logout = useAuthStore((s) => s.logout);
  const setScreen = useScreenStore((s) => s.setScreen);
  const stock = useStockMapStore((s) => s.map);
  const items = useCartStore((s) => s.items);
  const autoPayment = useCartStore((s) => s.autoPayment);
  const draftTxnId = useCartStore((s) => s.draftTxnId);
  const splitResumeTxnId = useCartStore((s) => s.splitResumeTxnId);
  const [categoryId, setCategoryId] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [searchOpen, setSearchOpen] = useState(false);
  const [checkoutOpen, setCheckoutOpen] = useState(false);
  const [picking, setPicking] = useState<PosProduct | null>(null);
  const fnb = foodServiceOn(user);

  // The orders page hands over a kitchen order or a held split bill to be paid at once.
  useEffect(() => {
    if (!autoPayment) return;
    if ((draftTxnId && items.length > 0) || splitResumeTxnId) {
      setCheckoutOpen(true);
      useCartStore.getState().setAutoPayment(false);
    }
  }, [autoPayment, draftTxnId, splitResumeTxnId, items.length]);

  const inCart = useCallback(
    (variantId: string) => items.filter((l) => l.variantId === variantId).reduce((s, l) => s + l.qty, 0),
    [items],
  );
  const canIncrement = useCallback(
    (variantId: string) => canAddMore(stock[variantId], inCart(variantId)),
    [stock, inCart],
  );

  const addVariant = (p: PosProduct, v: PosVariant): boolean => {
    const entry = stock[v.id];
    if (!canAddMore(entry, inCart(v.id))) {
      const name = p.variants.length > 1 && v.variant_name ? `${p.name} ${v.variant_name}` : p.name;
      toast.error(`Stok ${name} habis (${stockLimit(entry)} tersedia)`);
      return false;
    }
    useCartStore.getState().addItem({
      variantId: v.id,
      productId: p.id,
      categoryId: p.category_id ?? null,
      name: p.name,
      variantName: v.variant_name ?? '',
      price: v.outlet_price ?? v.price ?? 0,
    });
    return true;
  };

  // One variant stands for its product; several are offered to choose from.
  const add = (p: PosProduct) => {
    if (p.variants.length > 1) setPicking(p);
    else if (p.variants[0]) addVariant(p, p.variants[0]);
  };
  // The tiles keep one callback, so a cart change re-renders none of them.
  const latestAdd = useRef(add);
  latestAdd.current = add;
  const onTile = useCallback((p: PosProduct) => latestAdd.current(p), []);

  const categories = useMemo(
    () =>
      catalogue.categories
        .filter((c) => c.is_active !== false && c.is_active !== 0)
        .sort((a, b) => (a.sort_order ?? 0) - (b.sort_order ?? 0)),
    [catalogue.categories],
  );
  const index = useMemo(() => searchIndex(catalogue.products), [catalogue.products]);
  const shown = useMemo(
    () => filterProducts(catalogue.products, categoryId, search, index),
    [catalogue.products, categoryId, search, index],
  );

  if (checkoutOpen) {
    return (
      <CheckoutScreen
        customers={catalogue.customers}
        onBack={() => setCheckoutOpen(false)}
        onComplete={() => {
          setCheckoutOpen(false);
          reload();
        }}
      />
    );
  }

  return (
    <div className="flex h-full min-h-0 flex-1 flex-col bg-[var(--bg)] text-[var(--text)]" data-screen="pos">
      <header className="flex items-center gap-2 border-b border-[var(--border)] bg-[var(--surface)] px-4 py-2">
        <button
          type="button"
          onClick={() => setScreen('orders')}
          className="flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-sm"
        >
          <LayoutGrid size={16} /> Menu
        </button>
        {searchOpen ? (
          <div className="flex flex-1 items-center gap-1 rounded-lg border border-[var(--border-focus)] px-2">
            <Search size={16} className="text-[var(--text3)]" />
            <input
              autoFocus
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              placeholder="Cari produk, SKU, barcode..."
              className="flex-1 bg-transparent py-1.5 text-sm outline-none"
            />
            <button
              type="button"
              aria-label="Tutup pencarian"
              onClick={() => {
                setSearch('');
                setSearchOpen(false);
              }}
            >
              <X size={16} />
            </button>
          </div>
        ) : (
          <button
            type="button"
            onClick={() => setSearchOpen(true)}
            className="flex flex-1 items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-left text-sm text-[var(--text3)]"
          >
            <Search size={16} /> Cari produk...
          </button>
        )}
        {fnb && (
          <button
            type="button"
            onClick={() => setScreen('tables')}
            className="flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-sm"
          >
            <UtensilsCrossed size={16} /> Manajemen Meja
          </button>
        )}
        <div className="flex items-center gap-2 pl-2">
          <span className="flex h-8 w-8 items-center justify-center rounded-full bg-[var(--accent)] text-sm font-bold text-white">
            {(user?.name?.[0] ?? 'U').toUpperCase()}
          </span>
          <div className="text-xs leading-tight">
            <p className="font-semibold">{user?.name}</p>
            <p className="text-[var(--text3)]">{user?.role_name}</p>
          </div>
          <button
            type="button"
            onClick={logout}
            className="flex items-center gap-1 rounded-lg px-2 py-1.5 text-sm text-[var(--danger)]"
          >
            <LogOut size={16} /> Keluar
          </button>
        </div>
      </header>
      <ShiftBar />
      <div className="relative flex min-h-0 flex-1">
        <main className="flex min-w-0 flex-1 flex-col">
          <div className="flex gap-2 overflow-x-auto px-4 py-2">
            <button
              type="button"
              onClick={() => setCategoryId(null)}
              className={`rounded-full px-3 py-1 text-sm ${categoryId === null ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface)]'}`}
            >
              Semua
            </button>
            {categories.map((c) => (
              <button
                key={c.id}
                type="button"
                onClick={() => setCategoryId(c.id)}
                className={`flex items-center gap-1 whitespace-nowrap rounded-full px-3 py-1 text-sm ${categoryId === c.id ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface)]'}`}
              >
                <span className="h-2 w-2 rounded-full" style={{ background: c.color ?? '#94A3B8' }} />
                {c.name}
              </button>
            ))}
          </div>
          {loading ? (
            <ProductGridSkeleton />
          ) : shown.length === 0 ? (
            <p className="py-16 text-center text-sm text-[var(--text3)]">
              {search.trim() ? `Tidak ditemukan "${search}"` : 'Tidak ada produk'}
            </p>
          ) : (
            <ProductGrid products={shown} stock={stock} onAdd={onTile} />
          )}
        </main>
        <CartPanel canIncrement={canIncrement} onPay={() => setCheckoutOpen(true)} />
        <ShiftGate />
      </div>
      {picking && (
        <VariantPicker
          product={picking}
          stock={stock}
          onClose={() => setPicking(null)}
          onPick={(v) => {
            if (addVariant(picking, v)) setPicking(null);
          }}
        />
      )}
    </div>
  );
}

export default CashierScreen;
