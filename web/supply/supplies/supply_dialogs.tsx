// The supplies page's dialogs: the item form and the stock adjustment.
import { useEffect, useState } from 'react';
import { SUPPLY_CATEGORY_LABELS } from '../../shared/excel';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { DialogForm, fieldClass, NotesField, useWrite } from '../supply_kit';
import { adjustSupply, saveSupply, type SupplierName, supplierNames } from './supplies_api';
import {
  formOf,
  NEW_SUPPLY,
  signedQuantity,
  SUPPLY_UNITS,
  supplyBody,
  type SupplyForm,
  type SupplyItem,
} from './supply_rules';

const CATEGORY_OPTIONS = Object.entries(SUPPLY_CATEGORY_LABELS);
const UNIT_OPTIONS = SUPPLY_UNITS.map((u) => [u, u] as const);

export function SupplyFormDialog({
  item,
  onClose,
  onDone,
}: {
  item: SupplyItem | null;
  onClose(): void;
  onDone(text: string): void;
}) {
  const [form, setForm] = useState<SupplyForm>(() => (item ? formOf(item) : NEW_SUPPLY));
  const [suppliers, setSuppliers] = useState<SupplierName[]>([]);
  const { busy: saving, run } = useWrite(onDone);
  const set =
    <K extends keyof SupplyForm>(key: K) =>
    (value: SupplyForm[K]) =>
      setForm((f) => ({ ...f, [key]: value }));

  useEffect(() => {
    let live = true;
    void supplierNames().then((list) => live && setSuppliers(list));
    return () => {
      live = false;
    };
  }, []);

  const submit = () => run(() => saveSupply(item?.id ?? null, supplyBody(form)), item ? 'Diperbarui' : 'Ditambahkan');

  return (
    <DialogForm
      id="supply-form"
      title={`${item ? 'Edit' : 'Tambah'} Perlengkapan`}
      onClose={onClose}
      onSubmit={submit}
      disabled={saving || form.name.trim() === ''}
    >
      <div className="col-span-2">
        <LabelledInput label="Nama *" value={form.name} onChange={set('name')} />
      </div>
      <LabelledSelect label="Kategori" value={form.category} onChange={set('category')} options={CATEGORY_OPTIONS} />
      <div>
        <LabelledSelect label="Satuan" value={form.unit} onChange={set('unit')} options={UNIT_OPTIONS} />
        {form.unit === 'custom' && (
          <input
            aria-label="Satuan custom"
            className={`${fieldClass} mt-1`}
            placeholder="Ketik satuan custom..."
            value={form.customUnit}
            onChange={(e) => set('customUnit')(e.target.value)}
          />
        )}
      </div>
      <LabelledInput label="Harga/Unit" type="number" value={form.cost_per_unit} onChange={set('cost_per_unit')} />
      <label className="block text-sm">
        Stok Awal
        <input
          type="number"
          className={`${fieldClass} disabled:opacity-60`}
          disabled={item !== null}
          value={form.current_stock}
          onChange={(e) => set('current_stock')(e.target.value)}
        />
      </label>
      <LabelledInput label="Stok Min" type="number" value={form.min_stock} onChange={set('min_stock')} />
      <LabelledSelect
        label="Supplier"
        value={form.supplier_id}
        onChange={set('supplier_id')}
        options={[['', '—'], ...suppliers.map((s) => [s.id, s.name] as const)]}
      />
      <div className="col-span-2">
        <LabelledInput
          label="Lokasi Penyimpanan"
          placeholder="Gudang, Rak A, Dapur..."
          value={form.location}
          onChange={set('location')}
        />
      </div>
      <NotesField value={form.notes} onChange={set('notes')} />
    </DialogForm>
  );
}

export function StockDialog({
  item,
  onClose,
  onDone,
}: {
  item: SupplyItem;
  onClose(): void;
  onDone(text: string): void;
}) {
  const [amount, setAmount] = useState('');
  const { busy: sending, run } = useWrite(onDone);
  const send = (direction: 'add' | 'take') => {
    const quantity = signedQuantity(amount, direction);
    if (quantity !== null) void run(() => adjustSupply(item.id, quantity), 'Stok disesuaikan');
  };
  const empty = amount.trim() === '';
  return (
    <TitledDialog
      id="supply-stock"
      title={`Sesuaikan Stok — ${item.name}`}
      subtitle={`Stok saat ini: ${item.current_stock} ${item.unit}`}
      onClose={onClose}
    >
      <LabelledInput label="Jumlah" type="number" placeholder="10" value={amount} onChange={setAmount} />
      <div className="mt-4 flex justify-end gap-2">
        <button
          type="button"
          className="rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          disabled={empty || sending}
          onClick={() => send('take')}
        >
          Kurangi
        </button>
        <button
          type="button"
          className="rounded-lg bg-emerald-600 px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          disabled={empty || sending}
          onClick={() => send('add')}
        >
          Tambah
        </button>
      </div>
    </TitledDialog>
  );
}
