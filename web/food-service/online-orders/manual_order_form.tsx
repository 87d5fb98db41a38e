// "Input Pesanan Online Manual": an order taken by hand, with the platform's commission shown as
// the form is filled in.
import { useEffect, useState, type ReactNode } from 'react';
import toast from 'react-hot-toast';
import { errorText } from '../../cloud/api_errors';
import { formatCurrency } from '../../ui/money_format';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { createManualOrder, pickerProducts } from './online_orders_api';
import { MoneyLine } from './order_pieces';
import {
  emptyItem,
  itemsComplete,
  type ManualForm,
  type ManualItem,
  manualOrderBody,
  manualTotals,
  PLATFORM_IDS,
  platformLook,
  type ProductChoice,
  productChoices,
  readPrice,
  readQuantity,
} from './online_rules';

const input = 'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm';

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset className="space-y-2">
      <legend className="text-sm font-semibold">{title}</legend>
      {children}
    </fieldset>
  );
}

function ItemRow({
  item,
  index,
  choices,
  removable,
  onChange,
  onRemove,
}: {
  item: ManualItem;
  index: number;
  choices: ProductChoice[];
  removable: boolean;
  onChange(i: ManualItem): void;
  onRemove(): void;
}) {
  const chosen = choices.find((c) => c.variantId !== null && c.variantId === item.variantId);
  return (
    <div className="space-y-2 rounded-lg border border-[var(--border)] p-3" data-testid={`manual-item-${index}`}>
      <select
        aria-label="Pilih produk"
        className={input}
        value={chosen?.key ?? ''}
        onChange={(e) => {
          const c = choices.find((x) => x.key === e.target.value);
          if (c)
            onChange({ ...item, name: c.name, variantName: c.variantName, unitPrice: c.price, variantId: c.variantId });
        }}
      >
        <option value="">{chosen ? `✓ ${chosen.label}` : '-- Pilih Produk (opsional) --'}</option>
        {choices.map((c) => (
          <option key={c.key} value={c.key}>
            {c.label}
          </option>
        ))}
      </select>
      <LabelledInput
        label="Nama Produk"
        placeholder="Ketik nama produk"
        value={item.name}
        onChange={(name) => onChange({ ...item, name })}
      />
      <div className="grid grid-cols-2 gap-2">
        <LabelledInput
          label="Qty"
          type="number"
          value={String(item.quantity)}
          onChange={(v) => onChange({ ...item, quantity: readQuantity(v) })}
        />
        <LabelledInput
          label="Harga Satuan"
          type="number"
          value={String(item.unitPrice)}
          onChange={(v) => onChange({ ...item, unitPrice: readPrice(v) })}
        />
      </div>
      <div className="flex items-center justify-between text-xs text-[var(--text2)]">
        <span>
          {item.unitPrice > 0 && item.quantity > 0 ? `Subtotal: ${formatCurrency(item.unitPrice * item.quantity)}` : ''}
        </span>
        {removable && (
          <button type="button" onClick={onRemove} className="text-red-600">
            Hapus item
          </button>
        )}
      </div>
    </div>
  );
}

export function ManualOrderForm({
  outletId,
  onClose,
  onSaved,
}: {
  outletId: string;
  onClose(): void;
  onSaved(): void;
}) {
  const [form, setForm] = useState<ManualForm>({
    platform: 'gofood',
    orderType: 'delivery',
    customerName: '',
    customerPhone: '',
    customerAddress: '',
    customerNotes: '',
    driverName: '',
    driverPhone: '',
    deliveryFee: '',
    commissionRate: '20',
    notes: '',
    items: [emptyItem()],
  });
  const [choices, setChoices] = useState<ProductChoice[]>([]);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    let live = true;
    void pickerProducts().then((list) => live && setChoices(productChoices(list)));
    return () => {
      live = false;
    };
  }, []);

  const put = <K extends keyof ManualForm>(key: K, value: ManualForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setItem = (i: number, item: ManualItem) =>
    setForm((f) => ({ ...f, items: f.items.map((x, j) => (j === i ? item : x)) }));
  const totals = manualTotals(form.items, form.deliveryFee, form.commissionRate);
  const delivery = form.orderType === 'delivery';

  const submit = async () => {
    if (!itemsComplete(form.items)) {
      toast('Lengkapi semua item terlebih dahulu.', { icon: '⚠️' });
      return;
    }
    setSaving(true);
    try {
      await createManualOrder(manualOrderBody(outletId, form));
      toast.success('Order online dibuat');
      onSaved();
    } catch (e) {
      toast.error(errorText(e, 'Gagal buat order'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <TitledDialog id="manual-order" title="Input Pesanan Online Manual" onClose={onClose} size="lg">
      <div className="max-h-[70vh] space-y-4 overflow-y-auto pr-1">
        <div className="grid grid-cols-2 gap-2">
          <LabelledSelect
            label="Platform"
            value={form.platform}
            onChange={(v) => put('platform', v)}
            options={PLATFORM_IDS.map((id) => [id, platformLook(id).label] as const)}
          />
          <LabelledSelect
            label="Tipe Order"
            value={form.orderType}
            onChange={(v) => put('orderType', v as ManualForm['orderType'])}
            options={[
              ['delivery', '🛵 Delivery'],
              ['pickup', '🏪 Pickup'],
            ]}
          />
        </div>
        <Section title="Info Pelanggan">
          <LabelledInput label="Nama" value={form.customerName} onChange={(v) => put('customerName', v)} />
          <LabelledInput label="No. HP" value={form.customerPhone} onChange={(v) => put('customerPhone', v)} />
          {delivery && (
            <LabelledInput
              label="Alamat pengiriman"
              value={form.customerAddress}
              onChange={(v) => put('customerAddress', v)}
            />
          )}
          <LabelledInput
            label="Catatan pelanggan (opsional)"
            value={form.customerNotes}
            onChange={(v) => put('customerNotes', v)}
          />
        </Section>
        {delivery && (
          <Section title="Info Driver (opsional)">
            <LabelledInput label="Nama driver" value={form.driverName} onChange={(v) => put('driverName', v)} />
            <LabelledInput label="No. HP driver" value={form.driverPhone} onChange={(v) => put('driverPhone', v)} />
          </Section>
        )}
        <Section title="Items Pesanan">
          {form.items.map((item, i) => (
            <ItemRow
              key={i}
              item={item}
              index={i}
              choices={choices}
              removable={form.items.length > 1}
              onChange={(x) => setItem(i, x)}
              onRemove={() => setForm((f) => ({ ...f, items: f.items.filter((_, j) => j !== i) }))}
            />
          ))}
          <button
            type="button"
            onClick={() => setForm((f) => ({ ...f, items: [...f.items, emptyItem()] }))}
            className="text-sm font-semibold text-[var(--accent)]"
          >
            + Tambah Item
          </button>
        </Section>
        <div className="grid grid-cols-2 gap-2">
          <LabelledInput
            label="Ongkir (dibayar pelanggan)"
            type="number"
            placeholder="0"
            value={form.deliveryFee}
            onChange={(v) => put('deliveryFee', v)}
          />
          <LabelledInput
            label="Komisi Platform (%)"
            type="number"
            value={form.commissionRate}
            onChange={(v) => put('commissionRate', v)}
          />
        </div>
        <LabelledInput label="Catatan internal (opsional)" value={form.notes} onChange={(v) => put('notes', v)} />
        <div className="space-y-1 rounded-lg bg-[var(--surface2)] p-3 text-sm" data-testid="manual-totals">
          <MoneyLine label={`Subtotal (${form.items.length} item)`} amount={totals.subtotal} />
          {totals.fee > 0 && (
            <>
              <MoneyLine label="Ongkir (dibayar pelanggan)" amount={totals.fee} />
              <MoneyLine label="Total pelanggan bayar" amount={totals.customerPays} />
            </>
          )}
          <MoneyLine label="Pendapatan kotor" amount={totals.subtotal} />
          {totals.rate > 0 && (
            <>
              <MoneyLine label={`Komisi platform (${totals.rate}% × subtotal)`} amount={totals.commission} minus />
              <MoneyLine label="Yang kamu terima" amount={totals.net} />
            </>
          )}
        </div>
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" onClick={onClose} className="rounded-lg border px-4 py-2 text-sm">
          Batal
        </button>
        <button
          type="button"
          disabled={saving || !form.items.some((i) => i.name.trim() !== '')}
          onClick={() => void submit()}
          className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
        >
          {saving ? 'Menyimpan...' : 'Buat Pesanan'}
        </button>
      </div>
    </TitledDialog>
  );
}
