// The screen "recipes": a product's bill of materials and the cost of goods (HPP) it gives,
// written back into the product on request.
import { BookOpen, Pencil, Plus, Search, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { type ExcelRecord, exportRecipesXlsx } from '../../shared/excel';
import { requireApproval } from '../../ui/approval/require_approval';
import { HelpPopover } from '../../ui/help_popover';
import { PageHeader } from '../../ui/page_header';
import { exportWithNotice, notify, notifyFailure } from '../documents/notice';
import { firstMaterials, type Ingredient } from '../ingredients/ingredients_api';
import { AddRecipeLineDialog, EditRecipeLineDialog } from './recipe_dialogs';
import {
  deleteRecipeLine,
  everyRecipeLine,
  firstProducts,
  recipeOf,
  type RecipeProduct,
  setProductCost,
} from './recipes_api';
import { costOfGoods, factorText, isAutoConvertible, type RecipeLine } from './recipe_units';

const rp = (n: number) => `Rp ${Math.round(n).toLocaleString('id-ID')}`;

export function RecipesPanel() {
  const [products, setProducts] = useState<RecipeProduct[]>([]);
  const [materials, setMaterials] = useState<Ingredient[]>([]);
  const [query, setQuery] = useState('');
  const [product, setProduct] = useState<RecipeProduct | null>(null);
  const [lines, setLines] = useState<RecipeLine[]>([]);
  const [loading, setLoading] = useState(false);
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<RecipeLine | null>(null);
  const generation = useRef(0);

  useEffect(() => {
    let live = true;
    void firstProducts()
      .then((p) => live && setProducts(p))
      .catch(() => undefined);
    void firstMaterials()
      .then((m) => live && setMaterials(m))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const loadLines = useCallback(async (id: string) => {
    const asked = ++generation.current;
    setLoading(true);
    try {
      const got = await recipeOf(id);
      if (asked === generation.current) setLines(got);
    } catch {
      // The recipe stays as it was shown.
    } finally {
      if (asked === generation.current) setLoading(false);
    }
  }, []);

  const choose = (p: RecipeProduct) => {
    setProduct(p);
    setLines([]);
    void loadLines(p.id);
  };

  const shown = useMemo(
    () => products.filter((p) => p.name.toLowerCase().includes(query.trim().toLowerCase())),
    [products, query],
  );
  const { hpp, unconverted } = costOfGoods(lines);
  const unused = materials.filter((m) => !lines.some((l) => l.ingredient_id === m.id));

  const applyHpp = async () => {
    if (!product) return;
    if (!(await requireApproval({ surface: 'products.save', action: 'menyimpan produk' }))) return;
    // A product without a variant keeps no cost to write.
    if ((product.variants ?? []).length === 0) return;
    const cost = Math.round(hpp);
    try {
      await setProductCost(product.id, cost);
      notify(`HPP produk diperbarui ke Rp ${cost.toLocaleString('id-ID')}`);
    } catch (e) {
      notifyFailure(e);
    }
  };

  const exportAll = async () => {
    let all: RecipeLine[];
    try {
      all = await everyRecipeLine();
    } catch {
      notify('Error: Gagal mengambil data resep');
      return;
    }
    await exportWithNotice(() => exportRecipesXlsx(all as unknown as ExcelRecord[]));
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="recipes">
      <PageHeader
        icon={<BookOpen size={20} />}
        title="Resep"
        subtitle="Komposisi bahan baku per produk — HPP otomatis dihitung dengan konversi satuan"
        actions={
          <button
            type="button"
            onClick={() => void exportAll()}
            className="rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-semibold"
          >
            Ekspor Excel
          </button>
        }
      />
      <div className="grid flex-1 gap-4 p-6 lg:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
        <section className="min-w-0">
          <label className="mb-3 flex items-center gap-2 rounded-lg border border-[var(--border-default)] px-2 py-1.5">
            <Search size={16} className="text-[var(--text3)]" />
            <input
              aria-label="Cari produk"
              placeholder="Cari produk..."
              value={query}
              onChange={(e) => setQuery(e.target.value)}
              className="w-full bg-transparent text-sm outline-none"
            />
          </label>
          {shown.length === 0 ? (
            <p className="text-sm text-[var(--text2)]">Tidak ada produk</p>
          ) : (
            <ul className="space-y-1">
              {shown.map((p) => (
                <li key={p.id}>
                  <button
                    type="button"
                    data-testid={`recipe-product-${p.id}`}
                    onClick={() => choose(p)}
                    className={`w-full rounded-lg px-3 py-2 text-left text-sm hover:bg-[var(--surface2)] ${
                      product?.id === p.id ? 'bg-[var(--surface2)] font-semibold' : ''
                    }`}
                  >
                    <span className="block">{p.name}</span>
                    <span className="block text-xs text-[var(--text2)]">{p.category_name ?? ''}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="min-w-0 rounded-2xl border border-[var(--border)] p-4">
          {!product ? (
            <p className="py-16 text-center text-sm text-[var(--text2)]">
              Pilih produk di kiri untuk melihat/edit resep
            </p>
          ) : (
            <div className="space-y-3" data-testid="recipe" data-product={product.id}>
              <div className="flex flex-wrap items-center justify-between gap-2">
                <div>
                  <h2 className="text-lg font-semibold">{product.name}</h2>
                  <p className="text-sm text-[var(--text2)]" data-testid="recipe-heading">
                    {`${lines.length} bahan — HPP: ${rp(hpp)}`}
                    {unconverted && <span className="ml-1 text-orange-600">(ada bahan belum terkonversi)</span>}
                  </p>
                </div>
                <div className="flex gap-2">
                  {lines.length > 0 && hpp > 0 && (
                    <button
                      type="button"
                      onClick={() => void applyHpp()}
                      className="rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-sm font-semibold"
                    >
                      Terapkan HPP ke Produk
                    </button>
                  )}
                  <button
                    type="button"
                    onClick={() => setAdding(true)}
                    className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-1.5 text-sm font-semibold text-white"
                  >
                    <Plus size={14} /> Tambah Bahan
                  </button>
                </div>
              </div>
              {loading && lines.length === 0 ? (
                <p className="text-sm text-[var(--text2)]">Memuat...</p>
              ) : lines.length === 0 ? (
                <p className="py-8 text-center text-sm text-[var(--text2)]">Belum ada bahan di resep ini</p>
              ) : (
                <table className="w-full text-sm">
                  <thead className="text-left text-xs text-[var(--text2)]">
                    <tr>
                      <th className="py-1">Bahan</th>
                      <th className="py-1">Jumlah</th>
                      <th className="py-1">Harga</th>
                      <th className="py-1 text-right">Biaya</th>
                      <th className="py-1 text-right">Stok</th>
                      <th />
                    </tr>
                  </thead>
                  <tbody>
                    {lines.map((l) => {
                      const materialUnit = l.ingredient_unit ?? '';
                      const differs = l.unit !== materialUnit;
                      const factor = l.conversion_factor && l.conversion_factor > 0 ? l.conversion_factor : null;
                      return (
                        <tr key={l.id} data-testid={`recipe-line-${l.id}`} className="border-t border-[var(--border)]">
                          <td className="py-2">
                            <p className="font-semibold">{l.ingredient_name}</p>
                            {factor && differs && (
                              <p className="text-xs text-[var(--text2)]">{factorText(factor, materialUnit, l.unit)}</p>
                            )}
                          </td>
                          <td className="py-2">
                            <p>
                              {l.quantity} {l.unit}
                            </p>
                            {differs && !factor && isAutoConvertible(l.unit, materialUnit) && (
                              <p className="text-xs text-green-700">auto → {materialUnit}</p>
                            )}
                          </td>
                          <td className="py-2 text-xs">{`Rp ${Number(l.cost_per_unit ?? 0).toLocaleString('id-ID')}/${materialUnit}`}</td>
                          <td className="py-2 text-right">
                            {l.line_cost === null || l.line_cost === undefined ? (
                              <button
                                type="button"
                                onClick={() => setEditing(l)}
                                className="rounded bg-orange-50 px-2 py-0.5 text-xs font-semibold text-orange-700"
                              >
                                Set konversi
                              </button>
                            ) : (
                              rp(l.line_cost)
                            )}
                          </td>
                          <td
                            className={`py-2 text-right ${Number(l.ingredient_stock ?? 0) <= 0 ? 'text-red-600' : ''}`}
                          >
                            {l.ingredient_stock ?? 0} {materialUnit}
                          </td>
                          <td className="py-2 text-right">
                            <button
                              type="button"
                              aria-label={`Edit ${l.ingredient_name ?? ''}`}
                              onClick={() => setEditing(l)}
                              className="rounded p-1"
                            >
                              <Pencil size={14} />
                            </button>
                            <button
                              type="button"
                              aria-label={`Hapus ${l.ingredient_name ?? ''}`}
                              onClick={() =>
                                void deleteRecipeLine(l.id)
                                  .then(() => {
                                    notify('Bahan dihapus');
                                    return loadLines(product.id);
                                  })
                                  .catch(() => undefined)
                              }
                              className="rounded p-1 text-red-600"
                            >
                              <Trash2 size={14} />
                            </button>
                          </td>
                        </tr>
                      );
                    })}
                    <tr className="border-t-2 border-[var(--border-default)] font-bold">
                      <td className="py-2" colSpan={3}>
                        <span className="inline-flex items-center gap-1">
                          Total HPP per Porsi
                          <HelpPopover title="HPP" formula="HPP = Σ biaya semua bahan">
                            Harga Pokok Penjualan: total biaya bahan baku untuk satu porsi produk ini.
                          </HelpPopover>
                        </span>
                      </td>
                      <td className="py-2 text-right" data-testid="recipe-hpp">
                        {rp(hpp)}
                      </td>
                      <td colSpan={2} />
                    </tr>
                  </tbody>
                </table>
              )}
            </div>
          )}
        </section>
      </div>
      {adding && product && (
        <AddRecipeLineDialog
          productId={product.id}
          materials={unused}
          onClose={() => setAdding(false)}
          onAdded={() => {
            setAdding(false);
            void loadLines(product.id);
          }}
        />
      )}
      {editing && product && (
        <EditRecipeLineDialog
          line={editing}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            void loadLines(product.id);
          }}
        />
      )}
    </div>
  );
}
