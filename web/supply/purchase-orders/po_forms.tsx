// Making an order and adding its lines.
import { useState } from 'react';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { useWrite } from '../documents/notice';
import type { Ingredient, NamedRecord } from '../ingredients/ingredients_api';
import { addLine, createOrder } from './po_api';
import type { PurchaseOrder } from './po_types';
import { todayUtc } from './po_rules';
import { linePreview, priceForUnit, PURCHASE_UNITS } from './purchase_units';

const primary =
  'rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50';
const field = 'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm';

export function CreateOrderDialog({
  suppliers,
  onClose,
  onCreated,
}: {
  suppliers: NamedRecord[];
  onClose(): void;
  onCreated(order: PurchaseOrder): void;
}) {
  const [supplierId, setSupplierId] = useState('');
  const [orderDate, setOrderDate] = useState(() => todayUtc());
  const [expected, setExpected] = useState('');
  const [notes, setNotes] = useState('');
  const [busy, write] = useWrite();

  const submit = () => {
    let made: PurchaseOrder | null = null;
    return write(
      async () => {
        made = await createOrder({ supplier_id: supplierId, order_date: orderDate, expected_date: expected, notes });
        return `PO dibuat: ${made.po_number}`;
      },
      () => made && onCreated(made),
    );
  };

  return (
    <TitledDialog id="po-create" title="Buat Purchase Order" onClose={onClose}>
      <div className="space-y-3">
        <LabelledSelect
          label="Supplier *"
          value={supplierId}
          onChange={setSupplierId}
          options={[['', '— Pilih —'], ...suppliers.map((s) => [s.id, s.name] as const)]}
        />
        <div className="grid grid-cols-2 gap-3">
          <LabelledInput label="Tanggal" type="date" value={orderDate} onChange={setOrderDate} />
          <LabelledInput label="Harapan" type="date" value={expected} onChange={setExpected} />
        </div>
        <LabelledInput label="Catatan" value={notes} onChange={setNotes} />
        <div className="flex justify-end">
          <button type="button" className={primary} disabled={!supplierId || busy} onClick={() => void submit()}>
            Buat PO
          </button>
        </div>
      </div>
    </TitledDialog>
  );
}

export function AddLineDialog({
  order,
  materials,
  onClose,
  onAdded,
}: {
  order: PurchaseOrder;
  materials: Ingredient[];
  onClose(): void;
  onAdded(): void;
}) {
  const [materialId, setMaterialId] = useState('');
  const [quantity, setQuantity] = useState('');
  const [unit, setUnit] = useState('pcs');
  const [customUnit, setCustomUnit] = useState('');
  const [price, setPrice] = useState('');
  const [hint, setHint] = useState<string | null>(null);
  const [busy, write] = useWrite();
  const material = materials.find((m) => m.id === materialId);
  const shownUnit = unit === 'custom' ? customUnit : unit;

  const chooseMaterial = (id: string) => {
    setMaterialId(id);
    const m = materials.find((x) => x.id === id);
    if (!m) return;
    setUnit(m.unit || 'pcs');
    setCustomUnit('');
    setPrice(String(m.cost_per_unit ?? 0));
    setHint(null);
  };
  const chooseUnit = (next: string) => {
    setUnit(next);
    if (!material || next === 'custom') return;
    const change = priceForUnit(next, material.unit || 'pcs', material.cost_per_unit ?? 0);
    if (change.price !== null) setPrice(change.price);
    setHint(change.hint);
  };
  const preview = linePreview(quantity, shownUnit, price);

  const submit = () =>
    write(async () => {
      const parsedPrice = Number.parseFloat(price);
      await addLine(order.id, {
        ingredient_id: materialId,
        quantity: Number.parseFloat(quantity),
        unit: shownUnit.trim() || material?.unit || 'pcs',
        unit_cost: Number.isFinite(parsedPrice) ? parsedPrice : 0,
      });
      return 'Item ditambahkan';
    }, onAdded);

  const units =
    material?.unit && !PURCHASE_UNITS.includes(material.unit as never)
      ? [material.unit, ...PURCHASE_UNITS]
      : PURCHASE_UNITS;
  return (
    <TitledDialog id="po-line" title="Tambah Item PO" subtitle={order.po_number} onClose={onClose}>
      <div className="space-y-3">
        <LabelledSelect
          label="Bahan Baku"
          value={materialId}
          onChange={chooseMaterial}
          options={[
            ['', '— Pilih —'],
            ...materials.map(
              (m) =>
                [
                  m.id,
                  `${m.name} (${m.unit ?? ''}) — Rp ${Number(m.cost_per_unit ?? 0).toLocaleString('id-ID')}`,
                ] as const,
            ),
          ]}
        />
        <div className="grid grid-cols-2 gap-3">
          <LabelledInput label="Jumlah" type="number" value={quantity} onChange={setQuantity} min={0} />
          <LabelledSelect
            label="Satuan"
            value={unit}
            onChange={chooseUnit}
            options={units.map((u) => [u, u] as const)}
          />
        </div>
        {unit === 'custom' && (
          <input
            aria-label="Satuan custom"
            className={field}
            placeholder="Satuan custom..."
            value={customUnit}
            onChange={(e) => setCustomUnit(e.target.value)}
          />
        )}
        <LabelledInput label="Harga per Unit (Rp)" type="number" value={price} onChange={setPrice} min={0} />
        {hint && <p className="text-xs text-[var(--text2)]">{hint}</p>}
        {preview && (
          <p className="rounded-lg bg-[var(--surface2)] px-3 py-2 text-sm" data-testid="line-preview">
            {preview}
          </p>
        )}
        <div className="flex justify-end">
          <button
            type="button"
            className={primary}
            disabled={!materialId || quantity.trim() === '' || busy}
            onClick={() => void submit()}
          >
            Tambah
          </button>
        </div>
      </div>
    </TitledDialog>
  );
}
