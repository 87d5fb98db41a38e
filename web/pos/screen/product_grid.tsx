import { imageUrl } from '../../cloud/api';
import { formatCurrency } from '../../ui/money_format';
import { tileColour } from '../cart/cart_math';
import { type PosProduct, variantPrice } from './catalogue';

function StockBadge({ stock }: { stock: number | undefined }) {
  if (stock === undefined) return null;
  if (stock <= 0)
    return <span className="rounded-full bg-red-100 px-2 py-0.5 text-[10px] font-bold text-red-700">Habis</span>;
  const tone = stock <= 5 ? 'bg-amber-100 text-amber-700' : 'bg-green-100 text-green-700';
  return <span className={`rounded-full px-2 py-0.5 text-[10px] font-bold ${tone}`}>{stock}</span>;
}

export function ProductTile({
  product,
  stock,
  onAdd,
}: {
  product: PosProduct;
  stock: number | undefined;
  onAdd(): void;
}) {
  const variant = product.variants[0];
  const out = stock !== undefined && stock <= 0;
  const colour = tileColour(product.name);
  return (
    <button
      type="button"
      disabled={out}
      onClick={onAdd}
      data-testid="product-tile"
      className={`relative flex flex-col overflow-hidden rounded-xl border border-[var(--border)] bg-[var(--surface)] text-left shadow-sm transition hover:shadow-md ${out ? 'opacity-50' : ''}`}
    >
      <div
        className="relative flex aspect-[4/3] items-center justify-center"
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
      <div className="p-2">
        <p className="line-clamp-2 text-sm font-medium leading-tight">{product.name}</p>
        <p className="mt-1 text-sm font-bold text-[var(--accent)]">{formatCurrency(variantPrice(variant))}</p>
      </div>
    </button>
  );
}

export function ProductGridSkeleton() {
  return (
    <div className="grid grid-cols-4 gap-3 xl:grid-cols-5 2xl:grid-cols-6">
      {Array.from({ length: 12 }, (_, i) => (
        <div
          key={i}
          className="aspect-[4/5] animate-pulse rounded-xl bg-[var(--surface2)]"
          data-testid="tile-placeholder"
        />
      ))}
    </div>
  );
}
