// The material's form and its stock dialog.
import { useState } from 'react';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { useWrite } from '../documents/notice';
import {
  adjustStock,
  type Ingredient,
  type IngredientCategory,
  type NamedRecord,
  saveIngredient,
} from './ingredients_api';
import {
  EMPTY_FORM,
  formBody,
  formOf,
  INGREDIENT_UNITS,
  IngredientMovementTypes,
  type IngredientForm,
  movedText,
  stockBody,
} from './ingredient_rules';

const field =
  'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm disabled:opacity-60';
const primary =
  'rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50';

export function IngredientFormDialog({
  editing,
  categories,
  suppliers,
  onClose,
  onSaved,
}: {
  editing: Ingredient | null;
  categories: IngredientCategory[];
  suppliers: NamedRecord[];
  onClose(): void;
  onSaved(): void;
}) {
  const [form, setForm] = useState<IngredientForm>(() => (editing ? formOf(editing) : EMPTY_FORM));
  const [busy, write] = useWrite();
  const set = (change: Partial<IngredientForm>) => setForm((f) => ({ ...f, ...change }));
  const text = (key: keyof IngredientForm) => (v: string) => set({ [key]: v } as Partial<IngredientForm>);

  const submit = () =>
    write(async () => {
      // An edit sends the row back whole; the server keeps the stock as it is.
      await saveIngredient(editing?.id ?? null, editing ? { ...editing, ...formBody(form) } : formBody(form));
      return editing ? 'Bahan baku diperbarui' : 'Bahan baku ditambahkan';
    }, onSaved);

  return (
    <TitledDialog
      id="ingredient-form"
      title={editing ? 'Edit Bahan Baku' : 'Tambah Bahan Baku'}
      onClose={onClose}
      size="lg"
    >
      <div className="grid grid-cols-2 gap-3">
        <div className="col-span-2">
          <LabelledInput label="Nama *" value={form.name} onChange={text('name')} placeholder="Bawang Merah" />
        </div>
        <LabelledInput label="SKU" value={form.sku} onChange={text('sku')} />
        <div className="space-y-2">
          <LabelledSelect
            label="Satuan"
            value={form.unit}
            onChange={text('unit')}
            options={INGREDIENT_UNITS.map((u) => [u, u])}
          />
          {form.unit === 'custom' && (
            <input
              aria-label="Satuan custom"
              className={field}
              placeholder="Ketik satuan custom..."
              value={form.customUnit}
              onChange={(e) => set({ customUnit: e.target.value })}
            />
          )}
        </div>
        <LabelledSelect
          label="Kategori"
          value={form.category_id}
          onChange={text('category_id')}
          options={[['', '— Tanpa Kategori —'], ...categories.map((c) => [c.id, c.name] as const)]}
        />
        <LabelledSelect
          label="Supplier"
          value={form.supplier_id}
          onChange={text('supplier_id')}
          options={[['', '— Tanpa Supplier —'], ...suppliers.map((s) => [s.id, s.name] as const)]}
        />
        <LabelledInput
          label="Harga per Unit (Rp)"
          type="number"
          value={form.cost_per_unit}
          onChange={text('cost_per_unit')}
          min={0}
        />
        <label className="block text-sm">
          Stok Awal
          <input
            className={field}
            type="number"
            disabled={editing !== null}
            value={form.current_stock}
            onChange={(e) => set({ current_stock: e.target.value })}
          />
        </label>
        <LabelledInput label="Stok Minimum" type="number" value={form.min_stock} onChange={text('min_stock')} min={0} />
        <LabelledInput
          label="Lokasi Simpan"
          value={form.location}
          onChange={text('location')}
          placeholder="Gudang / Kulkas / Freezer"
        />
        <LabelledInput
          label="Umur Simpan (hari)"
          type="number"
          value={form.expiry_days}
          onChange={text('expiry_days')}
          min={0}
        />
        <div className="col-span-2">
          <LabelledInput label="Catatan" value={form.notes} onChange={text('notes')} />
        </div>
      </div>
      <div className="mt-4 flex justify-end">
        <button type="button" className={primary} disabled={!form.name.trim() || busy} onClick={() => void submit()}>
          {editing ? 'Simpan' : 'Tambah'}
        </button>
      </div>
    </TitledDialog>
  );
}

export function StockDialog({
  material,
  preset,
  onClose,
  onSaved,
}: {
  material: Ingredient;
  preset: string;
  onClose(): void;
  onSaved(): void;
}) {
  const [type, setType] = useState(preset);
  const [quantity, setQuantity] = useState('');
  const [price, setPrice] = useState('');
  const [batch, setBatch] = useState('');
  const [notes, setNotes] = useState('');
  const [busy, write] = useWrite();
  const unit = material.unit ?? '';
  const chosen = IngredientMovementTypes.find((t) => t.type === type);
  const priced = type === 'receive' || type === 'return';

  const submit = () =>
    write(async () => {
      await adjustStock(material.id, stockBody({ type, quantity, price, batch, notes }));
      return movedText(type);
    }, onSaved);

  return (
    <TitledDialog id="ingredient-stock" title={`Sesuaikan Stok — ${material.name}`} onClose={onClose}>
      <div className="space-y-3">
        <div className="flex flex-wrap gap-1" role="radiogroup" aria-label="Tipe">
          {IngredientMovementTypes.filter((t) => t.offered).map((t) => (
            <button
              key={t.type}
              type="button"
              role="radio"
              aria-checked={type === t.type}
              onClick={() => setType(t.type)}
              className={`rounded-full px-3 py-1 text-xs font-semibold ${type === t.type ? t.look : 'bg-[var(--surface2)]'}`}
            >
              {t.label}
            </button>
          ))}
        </div>
        {chosen && <p className="text-xs text-[var(--text2)]">{chosen.explanation}</p>}
        <p className="text-sm">{`Stok saat ini: ${material.current_stock} ${unit}`}</p>
        <LabelledInput
          label={`Jumlah (${unit}) *`}
          type="number"
          value={quantity}
          onChange={setQuantity}
          placeholder="0"
        />
        {priced && (
          <>
            <LabelledInput
              label={type === 'return' ? 'Harga per Unit (Rp) — kosongkan = pakai HPP bahan' : 'Harga per Unit (Rp)'}
              type="number"
              value={price}
              onChange={setPrice}
            />
            <LabelledInput label="Nomor Batch" value={batch} onChange={setBatch} />
          </>
        )}
        <LabelledInput label="Catatan" value={notes} onChange={setNotes} placeholder="Alasan penyesuaian..." />
        <div className="flex justify-end">
          <button
            type="button"
            className={primary}
            disabled={quantity.trim() === '' || busy}
            onClick={() => void submit()}
          >
            Simpan
          </button>
        </div>
      </div>
    </TitledDialog>
  );
}
