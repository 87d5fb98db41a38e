// Adding a material to a recipe and editing a line, with the factor asked for only where the
// units do not convert by themselves.
import { useState } from 'react';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { useWrite } from '../documents/notice';
import type { Ingredient } from '../ingredients/ingredients_api';
import { addRecipeLine, updateRecipeLine } from './recipes_api';
import {
  factorOf,
  isAutoConvertible,
  manualPreview,
  mOf,
  needsManualFactor,
  RECIPE_UNITS,
  type RecipeLine,
} from './recipe_units';

const field = 'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm';
const primary =
  'rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50';

/** The unit choice and, for "custom", the free unit. */
function UnitField({
  unit,
  custom,
  onUnit,
  onCustom,
  placeholder,
}: {
  unit: string;
  custom: string;
  onUnit(u: string): void;
  onCustom(u: string): void;
  placeholder: string;
}) {
  const known = RECIPE_UNITS.some(([u]) => u === unit);
  return (
    <div className="space-y-2">
      <LabelledSelect label="Satuan" value={known ? unit : 'custom'} onChange={onUnit} options={RECIPE_UNITS} />
      {(unit === 'custom' || !known) && (
        <input
          aria-label="Satuan custom"
          className={field}
          placeholder={placeholder}
          value={custom}
          onChange={(e) => onCustom(e.target.value)}
        />
      )}
    </div>
  );
}

/** The manual factor: "1 <material unit> = m <recipe unit>". */
function FactorField({
  m,
  onM,
  materialUnit,
  unit,
  preview,
}: {
  m: string;
  onM(v: string): void;
  materialUnit: string;
  unit: string;
  preview: string | null;
}) {
  return (
    <div className="rounded-xl border border-amber-300 bg-amber-50 p-3 text-sm" data-testid="manual-factor">
      <p className="mb-2 font-semibold">Perlu konversi manual</p>
      <p className="mb-2 text-xs text-[var(--text2)]">
        1 {materialUnit} berisi berapa {unit}?
      </p>
      <label className="flex items-center gap-2">
        <span>1 {materialUnit} =</span>
        <input
          aria-label="Konversi"
          type="number"
          step={0.01}
          placeholder="10"
          className="w-24 rounded-lg border border-[var(--border-default)] bg-white px-2 py-1"
          value={m}
          onChange={(e) => onM(e.target.value)}
        />
        <span>{unit}</span>
      </label>
      {preview && <p className="mt-2 text-xs">{preview}</p>}
    </div>
  );
}

export function AddRecipeLineDialog({
  productId,
  materials,
  onClose,
  onAdded,
}: {
  productId: string;
  /** Only the materials not yet in the recipe. */
  materials: Ingredient[];
  onClose(): void;
  onAdded(): void;
}) {
  const [materialId, setMaterialId] = useState('');
  const [quantity, setQuantity] = useState('');
  const [unit, setUnit] = useState('gram');
  const [custom, setCustom] = useState('');
  const [m, setM] = useState('');
  const [notes, setNotes] = useState('');
  const [busy, write] = useWrite();
  const material = materials.find((x) => x.id === materialId);
  const materialUnit = material?.unit || 'gram';
  const lineUnit = unit === 'custom' ? custom.trim() : unit;
  const manual = !!material && needsManualFactor(unit, materialUnit);
  const auto = !!material && lineUnit !== '' && lineUnit !== materialUnit && isAutoConvertible(lineUnit, materialUnit);
  const ready = !!material && quantity.trim() !== '' && (!manual || factorOf(m) !== null);

  const submit = () =>
    write(async () => {
      const body: Record<string, unknown> = {
        product_id: productId,
        ingredient_id: materialId,
        quantity: Number.parseFloat(quantity),
        unit: lineUnit || material?.unit || 'gram',
      };
      if (notes.trim()) body.notes = notes.trim();
      if (manual) body.conversion_factor = factorOf(m);
      await addRecipeLine(body);
      return 'Bahan ditambahkan ke resep';
    }, onAdded);

  return (
    <TitledDialog id="recipe-add" title="Tambah Bahan ke Resep" onClose={onClose}>
      <div className="space-y-3">
        <label className="block text-sm">
          Bahan Baku *
          <select
            className={field}
            value={materialId}
            onChange={(e) => {
              const chosen = materials.find((x) => x.id === e.target.value);
              setMaterialId(e.target.value);
              setUnit(chosen?.unit || 'gram');
              setCustom('');
              setM('');
            }}
          >
            <option value="">— Pilih bahan —</option>
            {materials.map((x) => (
              <option key={x.id} value={x.id}>
                {`${x.name} (stok: ${x.current_stock} ${x.unit ?? ''})`}
              </option>
            ))}
          </select>
        </label>
        <label className="block text-sm">
          Jumlah per Porsi *
          <input
            className={field}
            type="number"
            step={0.001}
            placeholder="0.05"
            value={quantity}
            onChange={(e) => setQuantity(e.target.value)}
          />
        </label>
        <UnitField
          unit={unit}
          custom={custom}
          onUnit={setUnit}
          onCustom={setCustom}
          placeholder="Ketik satuan custom..."
        />
        {manual && (
          <FactorField
            m={m}
            onM={setM}
            materialUnit={materialUnit}
            unit={lineUnit}
            preview={manualPreview(quantity, m, lineUnit, materialUnit, material?.cost_per_unit ?? 0)}
          />
        )}
        {auto && quantity.trim() !== '' && (
          <p className="text-xs text-green-700">{`✓ Auto-konversi: ${quantity} ${lineUnit} → ${materialUnit}`}</p>
        )}
        <LabelledInput label="Catatan" value={notes} onChange={setNotes} placeholder="Iris tipis, dll." />
        <div className="flex justify-end">
          <button type="button" className={primary} disabled={!ready || busy} onClick={() => void submit()}>
            Tambah
          </button>
        </div>
      </div>
    </TitledDialog>
  );
}

export function EditRecipeLineDialog({
  line,
  onClose,
  onSaved,
}: {
  line: RecipeLine;
  onClose(): void;
  onSaved(): void;
}) {
  const known = RECIPE_UNITS.some(([u]) => u === line.unit);
  const [quantity, setQuantity] = useState(String(line.quantity));
  const [unit, setUnit] = useState(known ? line.unit : 'custom');
  const [custom, setCustom] = useState(known ? '' : line.unit);
  const [m, setM] = useState(mOf(line.conversion_factor));
  const [busy, write] = useWrite();
  const materialUnit = line.ingredient_unit || 'gram';
  const lineUnit = unit === 'custom' ? custom.trim() : unit;
  const manual = lineUnit !== '' && lineUnit !== materialUnit && !isAutoConvertible(lineUnit, materialUnit);
  const ready = !manual || factorOf(m) !== null;

  const submit = () =>
    write(async () => {
      const parsed = Number.parseFloat(quantity);
      await updateRecipeLine(line.id, {
        quantity: Number.isFinite(parsed) ? parsed : line.quantity,
        unit: lineUnit || line.unit,
        conversion_factor: manual ? factorOf(m) : null,
        notes: line.notes ?? null,
        sort_order: line.sort_order ?? 0,
      });
      return 'Resep diperbarui';
    }, onSaved);

  return (
    <TitledDialog id="recipe-edit" title={`Edit Resep — ${line.ingredient_name ?? ''}`} onClose={onClose}>
      <div className="space-y-3">
        <label className="block text-sm">
          Jumlah per Porsi
          <input
            className={field}
            type="number"
            step={0.001}
            value={quantity}
            onChange={(e) => setQuantity(e.target.value)}
          />
        </label>
        <UnitField unit={unit} custom={custom} onUnit={setUnit} onCustom={setCustom} placeholder="Ketik satuan..." />
        {manual && (
          <FactorField
            m={m}
            onM={setM}
            materialUnit={materialUnit}
            unit={lineUnit}
            preview={manualPreview(quantity, m, lineUnit, materialUnit, line.cost_per_unit ?? 0)}
          />
        )}
        <div className="flex justify-end">
          <button type="button" className={primary} disabled={!ready || busy} onClick={() => void submit()}>
            Simpan
          </button>
        </div>
      </div>
    </TitledDialog>
  );
}
