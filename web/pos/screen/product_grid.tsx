import { memo, useEffect, useRef, useState } from 'react';
import { observeElementRect, useVirtualizer } from '@tanstack/react-virtual';
import { imageUrl } from '../../cloud/api';
import { ModalFrame } from '../../ui/modal_frame';
import { formatCurrency } from '../../ui/money_format';
import { tileColour } from '../cart/cart_math';
import { type PosProduct, type PosVariant, variantPrice } from './catalogue';

/** Tiles have one fixed height, so the grid knows every row's place without measuring it. */
const TILE_HEIGHT = 190;
const GAP = 12;
const ROW_HEIGHT = TILE_HEIGHT + GAP;

function StockBadge({ stock }: { stock: number | undefined }) {
  if (stock === undefined) return null;
  if (stock <= 0)
    return <span className="rounded-full bg-red-100 px-2 py-0.5 text-[10px] font-bold text-red-700">Habis</span>;
  const tone = stock <= 5 ? 'bg-amber-100 text-amber-700' : 'bg-green-100 text-green-700';
  return <span className={`rounded-full px-2 py-0.5 text-[10px] font-bold ${tone}`}>{stock}</span>;
}

/** The stock a tile shows: its one variant's entry; for several variants their sum, or none
 *  when one of them has no limit. */
export function tileStock(product: PosProduct, stock: Readonly<Record<string, number>>): number | undefined {
  if (product.variants.length <= 1) return product.variants[0] ? stock[product.variants[0].id] : undefined;
  let sum = 0;
  for (const v of product.variants) {
    const entry = stock[v.id];
    if (entry === undefined) return undefined;
    sum += Math.max(0, entry);
  }
  return sum;
}

export const ProductTile = memo(function ProductTile({
  product,
  stock,
  onAdd,
}: {
  product: PosProduct;
  stock: number | undefined;
  onAdd(product: PosProduct): void;
}) {
  const out = stock !== undefined && stock <= 0;
  const colour = tileColour(product.name);
  const several = product.variants.length > 1;
  return (
    <button
      type="button"
      disabled={out}
      onClick={() => onAdd(product)}
      data-testid="product-tile"
      style={{ height: TILE_HEIGHT }}
      className={`relative flex flex-col overflow-hidden rounded-xl border border-[var(--border)] bg-[var(--surface)] text-left shadow-sm transition hover:shadow-md ${out ? 'opacity-50' : ''}`}
    >
      <div
        className="relative flex h-28 w-full shrink-0 items-center justify-center"
        style={product.image_url ? undefined : { background: colour.bg }}
      >
        {product.image_url ? (
          <img src={imageUrl(product.image_url)} alt="" className="h-full w-full object-cover" />
        ) : (
          <span className="text-3xl font-bold" style={{ color: colour.fg }}>
            {(product.name[0] ?? '').toUpperCase()}
          </span>
        )}
        {out && (
          <span className="absolute inset-0 flex items-center justify-center bg-black/40 text-sm font-bold text-white">
            HABIS
          </span>
        )}
        <span className="absolute right-1.5 top-1.5">
          <StockBadge stock={stock} />
        </span>
      </div>
      <div className="min-h-0 flex-1 p-2">
        <p className="line-clamp-2 text-sm font-medium leading-tight">{product.name}</p>
        <p className="mt-1 flex items-baseline gap-1 text-sm font-bold text-[var(--accent)]">
          {formatCurrency(variantPrice(product.variants[0]))}
          {several && (
            <span className="text-[10px] font-medium text-[var(--text3)]">{product.variants.length} varian</span>
          )}
        </p>
      </div>
    </button>
  );
});

/** 4, 5 or 6 columns by window width, as the grid's breakpoints were. */
function columnsFor(width: number): number {
  if (width >= 1536) return 6;
  if (width >= 1280) return 5;
  return 4;
}

function useColumns(): number {
  const [columns, setColumns] = useState(() => columnsFor(window.innerWidth));
  useEffect(() => {
    const onResize = () => setColumns(columnsFor(window.innerWidth));
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return columns;
}

/** The shown products, of which only the rows in view (and a few around them) are in the page. */
export function ProductGrid({
  products,
  stock,
  onAdd,
}: {
  products: readonly PosProduct[];
  stock: Readonly<Record<string, number>>;
  onAdd(product: PosProduct): void;
}) {
  const columns = useColumns();
  const scroller = useRef<HTMLDivElement>(null);
  const rows = Math.ceil(products.length / columns);
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 2,
    // Until the grid has a height of its own (not laid out yet), a window's worth of rows shows.
    observeElementRect: (instance, report) =>
      observeElementRect(instance, (rect) => report(rect.height > 0 ? rect : { ...rect, height: window.innerHeight })),
  });
  // A new search starts at the top.
  useEffect(() => {
    scroller.current?.scrollTo?.({ top: 0 });
  }, [products]);

  return (
    <div ref={scroller} className="min-h-0 flex-1 overflow-auto px-4 pb-4" data-testid="product-grid">
      <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((row) => (
          <div
            key={row.key}
            className="absolute left-0 top-0 grid w-full gap-3"
            style={{
              height: TILE_HEIGHT,
              transform: `translateY(${row.start}px)`,
              gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
            }}
          >
            {products.slice(row.index * columns, row.index * columns + columns).map((p) => (
              <ProductTile key={p.id} product={p} stock={tileStock(p, stock)} onAdd={onAdd} />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}

/** The choice of a product's variants: each with its price, its stock and, when out, no way in. */
export function VariantPicker({
  product,
  stock,
  onPick,
  onClose,
}: {
  product: PosProduct;
  stock: Readonly<Record<string, number>>;
  onPick(variant: PosVariant): void;
  onClose(): void;
}) {
  return (
    <ModalFrame
      labelledBy="variant-picker-title"
      onDismiss={onClose}
      backdropTestId="variant-picker"
      panelClassName="p-4"
    >
      <div className="mb-3 flex items-center justify-between gap-2">
        <h2 id="variant-picker-title" className="text-base font-semibold">
          {product.name}
        </h2>
        <button type="button" onClick={onClose} className="text-sm text-[var(--text3)]">
          Batal
        </button>
      </div>
      <ul className="flex flex-col gap-2">
        {product.variants.map((v) => {
          const entry = stock[v.id];
          const out = entry !== undefined && entry <= 0;
          return (
            <li key={v.id}>
              <button
                type="button"
                disabled={out}
                onClick={() => onPick(v)}
                data-testid="variant-option"
                className={`flex w-full items-center justify-between gap-3 rounded-xl border border-[var(--border)] px-3 py-2 text-left hover:bg-[var(--surface2)] ${out ? 'opacity-50' : ''}`}
              >
                <span className="text-sm font-medium">{v.variant_name || product.name}</span>
                <span className="flex items-center gap-2">
                  <StockBadge stock={entry} />
                  <span className="text-sm font-bold text-[var(--accent)]">{formatCurrency(variantPrice(v))}</span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </ModalFrame>
  );
}

export function ProductGridSkeleton() {
  return (
    <div className="grid grid-cols-4 gap-3 px-4 xl:grid-cols-5 2xl:grid-cols-6">
      {Array.from({ length: 12 }, (_, i) => (
        <div
          key={i}
          style={{ height: TILE_HEIGHT }}
          className="animate-pulse rounded-xl bg-[var(--surface2)]"
          data-testid="tile-placeholder"
        />
      ))}
    </div>
  );
}
