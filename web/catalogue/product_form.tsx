// Adding or editing a product and its first variant. A picked photo is uploaded at once (after
// the gate); the product itself changes only when the form is saved.
import { cloneElement, useId, useRef, useState, type ReactElement, type ReactNode } from 'react';
import toast from 'react-hot-toast';
import { serverErrorText } from '../shared/approval/approval_api';
import { requireApproval } from '../ui/approval/require_approval';
import { ModalFrame } from '../ui/modal_frame';
import { type Category, createProduct, type Product, updateProduct, uploadImage } from './catalogue_api';
import { DialogFooter, ProductPhoto } from './controls';
import { CostCalculator } from './cost_calculator';
import { formFromProduct, marginPercent, productBody, readDecimal, type ProductFormValues } from './product_rules';

const input = 'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';

function Field({
  label,
  aside,
  children,
}: {
  label: ReactNode;
  aside?: ReactNode;
  children: ReactElement<{ id?: string }>;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1 text-sm">
      <div className="flex items-center justify-between gap-2 font-medium text-[var(--text)]">
        <label htmlFor={id}>{label}</label>
        {aside}
      </div>
      {cloneElement(children, { id })}
    </div>
  );
}

export function ProductForm({
  product,
  categories,
  onClose,
  onSaved,
}: {
  /** null for a new product. */
  product: Product | null;
  categories: readonly Category[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const [values, setValues] = useState<ProductFormValues>(() => formFromProduct(product));
  const [saving, setSaving] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [calculating, setCalculating] = useState(false);
  const fileRef = useRef<HTMLInputElement>(null);
  const isNew = product === null;
  const set = (patch: Partial<ProductFormValues>) => setValues((v) => ({ ...v, ...patch }));
  const margin = marginPercent(readDecimal(values.price), readDecimal(values.cost));

  const pickPhoto = async (file: File | undefined) => {
    if (fileRef.current) fileRef.current.value = '';
    if (!file) return;
    if (!(await requireApproval({ surface: 'products.upload_image', action: 'mengunggah gambar produk' }))) return;
    setUploading(true);
    try {
      set({ imageUrl: await uploadImage(file) });
      toast.success('Gambar diupload');
    } catch {
      toast.error('Gagal upload');
    } finally {
      setUploading(false);
    }
  };

  const save = async () => {
    if (!values.name.trim()) {
      toast.error('Nama wajib');
      return;
    }
    const action = isNew ? 'menambah produk' : 'menyimpan produk';
    if (!(await requireApproval({ surface: 'products.save', action }))) return;
    setSaving(true);
    try {
      const body = productBody(values, isNew ? undefined : formFromProduct(product));
      if (isNew) await createProduct(body);
      else await updateProduct(product.id, body);
      toast.success(isNew ? 'Produk ditambahkan' : 'Produk diperbarui');
      onSaved();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalFrame
      labelledBy={calculating ? 'cost-calculator-title' : 'product-form-title'}
      backdropTestId="product-form-backdrop"
      size="lg"
      onDismiss={() => (calculating ? setCalculating(false) : onClose())}
    >
      {calculating ? (
        <CostCalculator
          onCancel={() => setCalculating(false)}
          onApply={(cost) => {
            set({ cost: String(cost) });
            setCalculating(false);
          }}
        />
      ) : (
        <form
          noValidate
          className="max-h-[85vh] space-y-3 overflow-y-auto p-6"
          onSubmit={(e) => {
            e.preventDefault();
            void save();
          }}
        >
          <h2 id="product-form-title" className="text-lg font-semibold">
            {isNew ? 'Tambah Produk' : 'Edit Produk'}
          </h2>
          <Field label="Nama *">
            <input className={input} value={values.name} onChange={(e) => set({ name: e.target.value })} />
          </Field>
          <Field label="Deskripsi">
            <textarea
              className={`${input} h-16 py-2`}
              value={values.description}
              onChange={(e) => set({ description: e.target.value })}
            />
          </Field>
          <Field label="Kategori">
            <select className={input} value={values.categoryId} onChange={(e) => set({ categoryId: e.target.value })}>
              <option value="">Tanpa kategori</option>
              {categories.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          </Field>
          <div className="grid grid-cols-2 gap-3">
            <Field label="Harga (Rp) *">
              <input
                className={input}
                type="number"
                value={values.price}
                onChange={(e) => set({ price: e.target.value })}
              />
            </Field>
            <Field
              label="HPP (Rp)"
              aside={
                <span className="flex items-center gap-2 text-xs font-normal">
                  {margin !== null && <span className="text-[var(--success)]">margin {margin}%</span>}
                  <button
                    type="button"
                    title="Hitung HPP dari komponen"
                    onClick={() => setCalculating(true)}
                    className="font-semibold text-[var(--accent)]"
                  >
                    Hitung
                  </button>
                </span>
              }
            >
              <input
                className={input}
                type="number"
                value={values.cost}
                onChange={(e) => set({ cost: e.target.value })}
              />
            </Field>
          </div>
          <Field
            label={
              <>
                Harga Online (Rp) <span className="font-normal text-[var(--text3)]">— GoFood/GrabFood/ShopeeFood</span>
              </>
            }
          >
            <input
              className={input}
              type="number"
              placeholder="Kosongkan jika sama dengan harga reguler"
              value={values.onlinePrice}
              onChange={(e) => set({ onlinePrice: e.target.value })}
            />
          </Field>
          <div className="grid grid-cols-2 gap-3">
            <Field label="SKU">
              <input className={input} value={values.sku} onChange={(e) => set({ sku: e.target.value })} />
            </Field>
            <Field label="Barcode">
              <input className={input} value={values.barcode} onChange={(e) => set({ barcode: e.target.value })} />
            </Field>
          </div>
          <div className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Foto</span>
            <div className="flex items-center gap-3">
              <ProductPhoto path={values.imageUrl} size="form" />
              <button
                type="button"
                disabled={uploading}
                onClick={() => fileRef.current?.click()}
                className="rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-sm disabled:opacity-50"
              >
                Pilih
              </button>
              <input
                ref={fileRef}
                type="file"
                accept="image/jpeg,image/png,image/webp"
                aria-label="Foto"
                className="hidden"
                onChange={(e) => void pickPhoto(e.target.files?.[0])}
              />
            </div>
            <p className="text-xs text-[var(--text3)]">Maks 5MB • JPG, PNG, atau WebP • Rasio 1:1 disarankan</p>
          </div>
          <DialogFooter onCancel={onClose} label={isNew ? 'Tambah' : 'Simpan'} saving={saving} />
        </form>
      )}
    </ModalFrame>
  );
}
