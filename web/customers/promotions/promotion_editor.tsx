// The promotion editor, as a page of its own: basics and value by type, where it applies, code
// and period, limits and the advanced options. Saving checks the form, then asks the gate.
import { useEffect, useState, type ReactNode } from 'react';
import toast from 'react-hot-toast';
import { BadgePercent, Shuffle } from 'lucide-react';
import { serverErrorText } from '../../shared/approval/approval_api';
import { requireApproval } from '../../ui/approval/require_approval';
import { HelpPopover } from '../../ui/help_popover';
import { formatCurrency } from '../../ui/money_format';
import { DialogFooter } from '../../ui/page_controls';
import { PageHeader } from '../../ui/page_header';
import { inputClass } from '../controls';
import {
  DISCOUNT_TYPES,
  formOf,
  newPromotionForm,
  type Promotion,
  promotionBody,
  type PromotionForm,
  promotionProblem,
  randomPromoCode,
  type Scope,
  SCOPES,
  toggleProduct,
} from './promotion_rules';
import {
  type CategoryChoice,
  listCategoryChoices,
  listProductChoices,
  type ProductChoice,
  savePromotion,
} from './promotions_api';

function Section({ title, help, children }: { title: string; help?: ReactNode; children: ReactNode }) {
  return (
    <section className="space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-5">
      <h2 className="flex items-center gap-1 font-semibold">
        {title}
        {help && <HelpPopover title={title}>{help}</HelpPopover>}
      </h2>
      {children}
    </section>
  );
}

function Field({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <label className="flex flex-col gap-1 text-sm font-medium">
        {label}
        {children}
      </label>
      {hint && <span className="text-xs text-[var(--text3)]">{hint}</span>}
    </div>
  );
}

export function PromotionEditor({
  promotion,
  onCancel,
  onSaved,
}: {
  promotion: Promotion | null;
  onCancel: () => void;
  onSaved: () => void;
}) {
  const [form, setForm] = useState<PromotionForm>(() => (promotion ? formOf(promotion) : newPromotionForm()));
  const [categories, setCategories] = useState<CategoryChoice[]>([]);
  const [products, setProducts] = useState<ProductChoice[]>([]);
  const [saving, setSaving] = useState(false);
  const set = <K extends keyof PromotionForm>(key: K, value: PromotionForm[K]) =>
    setForm((f) => ({ ...f, [key]: value }));
  const text = (key: keyof PromotionForm) => (e: { target: { value: string } }) =>
    setForm((f) => ({ ...f, [key]: e.target.value }));
  type NumberKey = { [K in keyof PromotionForm]: PromotionForm[K] extends string ? K : never }[keyof PromotionForm];
  const numberField = (label: string, key: NumberKey, hint?: string) => (
    <Field label={label} hint={hint}>
      <input className={inputClass} type="number" value={form[key]} onChange={text(key)} />
    </Field>
  );

  useEffect(() => {
    listCategoryChoices()
      .then(setCategories)
      .catch(() => undefined);
    listProductChoices()
      .then(setProducts)
      .catch(() => undefined);
  }, []);

  const save = async () => {
    const problem = promotionProblem(form);
    if (problem) {
      toast.error(problem);
      return;
    }
    const action = promotion ? 'menyimpan perubahan promosi' : 'membuat promosi baru';
    if (!(await requireApproval({ surface: 'promotions.save', action }))) return;
    setSaving(true);
    try {
      await savePromotion(promotion?.id ?? null, promotionBody(form));
      toast.success(promotion ? 'Promosi diperbarui' : 'Promosi dibuat');
      onSaved();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal menyimpan');
    } finally {
      setSaving(false);
    }
  };

  const type = form.discount_type;
  const showProducts = form.applies_to === 'product' || type === 'bundle';
  const chosen = (p: ProductChoice) =>
    type === 'bundle' ? form.bundle_variant_ids.includes(p.variants?.[0]?.id ?? p.id) : form.target_ids.includes(p.id);

  return (
    <div className="flex min-h-full flex-col" data-screen="promotions" data-testid="promotion-editor">
      <PageHeader
        icon={<BadgePercent size={20} />}
        title={promotion ? 'Edit Promosi' : 'Buat Promosi Baru'}
        subtitle="Atur detail dan rules promosi"
        actions={
          <DialogFooter
            onCancel={onCancel}
            label={promotion ? 'Simpan' : 'Buat Promosi'}
            saving={saving}
            onConfirm={() => void save()}
          />
        }
      />
      <div className="space-y-4 p-6">
        <Section title="Informasi Dasar">
          <Field label="Nama Promosi">
            <input className={inputClass} value={form.name} onChange={text('name')} />
          </Field>
          <Field label="Deskripsi">
            <textarea className={`${inputClass} h-20 py-2`} value={form.description} onChange={text('description')} />
          </Field>
          <div className="space-y-2">
            <p className="flex items-center gap-1 text-sm font-medium">
              Tipe Diskon
              <HelpPopover title="Tipe Diskon">
                Diskon % memotong persentase harga, Diskon Rp memotong nominal tetap, Beli X Gratis Y memberi barang
                gratis setelah jumlah tertentu, Paket Bundle memberi harga khusus untuk gabungan produk.
              </HelpPopover>
            </p>
            <div className="grid grid-cols-2 gap-2 md:grid-cols-4" role="radiogroup" aria-label="Tipe Diskon">
              {DISCOUNT_TYPES.map((t) => (
                <button
                  key={t.value}
                  type="button"
                  role="radio"
                  aria-checked={type === t.value}
                  onClick={() => set('discount_type', t.value)}
                  className={`rounded-lg border p-3 text-left ${
                    type === t.value
                      ? 'border-[var(--accent)] bg-[var(--accent-light)]'
                      : 'border-[var(--border-default)]'
                  }`}
                >
                  <p className="text-sm font-semibold">{t.label}</p>
                  <p className="text-xs text-[var(--text2)]">{t.description}</p>
                </button>
              ))}
            </div>
          </div>
          {type === 'percentage' && (
            <div className="grid grid-cols-2 gap-3">
              {numberField('Persentase (%)', 'discount_value')}
              {numberField('Maks Diskon (Rp)', 'max_discount')}
            </div>
          )}
          {type === 'fixed_amount' && numberField('Nominal (Rp)', 'discount_value')}
          {type === 'buy_x_get_y' && (
            <div className="grid grid-cols-2 gap-3">
              {numberField('Beli (qty)', 'buy_qty')}
              {numberField('Gratis (qty)', 'get_qty')}
            </div>
          )}
          {type === 'bundle' &&
            numberField('Harga Bundle (Rp)', 'bundle_price', 'Pilih produk bundle di bagian Target Produk')}
        </Section>

        <Section title="Berlaku Untuk">
          <div className="flex flex-wrap gap-2" role="radiogroup" aria-label="Berlaku Untuk">
            {SCOPES.map((s) => (
              <button
                key={s.value}
                type="button"
                role="radio"
                aria-checked={form.applies_to === s.value}
                onClick={() => setForm((f) => ({ ...f, applies_to: s.value as Scope, target_ids: [] }))}
                className={`rounded-full px-3 py-1 text-sm ${
                  form.applies_to === s.value
                    ? 'bg-[var(--accent)] text-white'
                    : 'border border-[var(--border-default)]'
                }`}
              >
                {s.label}
              </button>
            ))}
          </div>
          {form.applies_to === 'category' && (
            <div className="flex flex-wrap gap-2" aria-label="Kategori">
              {categories.map((c) => {
                const on = form.target_ids.includes(c.id);
                return (
                  <button
                    key={c.id}
                    type="button"
                    aria-pressed={on}
                    onClick={() =>
                      setForm((f) => ({
                        ...f,
                        target_ids: on ? f.target_ids.filter((id) => id !== c.id) : [...f.target_ids, c.id],
                      }))
                    }
                    className={`rounded-full px-3 py-1 text-xs ${
                      on ? 'bg-[var(--accent)] text-white' : 'border border-[var(--border-default)]'
                    }`}
                  >
                    {c.name}
                  </button>
                );
              })}
            </div>
          )}
          {showProducts && (
            <ul
              className="max-h-72 divide-y divide-[var(--border)] overflow-y-auto rounded-lg border border-[var(--border)]"
              aria-label="Target Produk"
            >
              {products.slice(0, 100).map((p) => (
                <li key={p.id}>
                  <button
                    type="button"
                    aria-pressed={chosen(p)}
                    onClick={() => setForm((f) => toggleProduct(f, p))}
                    className={`flex w-full justify-between px-3 py-2 text-left text-sm ${
                      chosen(p) ? 'bg-[var(--accent-light)] font-semibold' : ''
                    }`}
                  >
                    <span>{p.name}</span>
                    <span className="text-[var(--text2)]">{formatCurrency(Number(p.variants?.[0]?.price ?? 0))}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </Section>

        <Section title="Kode Promo & Periode">
          <Field label="Kode Promo (Opsional)" hint="Kosongkan untuk auto-apply (tanpa kode)">
            <div className="flex gap-2">
              <input
                className={`${inputClass} font-mono uppercase`}
                value={form.promo_code}
                onChange={(e) => set('promo_code', e.target.value.toUpperCase())}
              />
              <button
                type="button"
                aria-label="Buat kode acak"
                title="Buat kode acak"
                onClick={() => set('promo_code', randomPromoCode())}
                className="rounded-lg border border-[var(--border-default)] px-3"
              >
                <Shuffle size={16} />
              </button>
            </div>
          </Field>
          <div className="grid grid-cols-2 gap-3">
            <Field label="Mulai">
              <input className={inputClass} type="date" value={form.start_date} onChange={text('start_date')} />
            </Field>
            <Field label="Berakhir" hint="Kosongkan = tanpa batas waktu">
              <input className={inputClass} type="date" value={form.end_date} onChange={text('end_date')} />
            </Field>
          </div>
        </Section>

        <Section
          title="Batasan"
          help="Min. pembelian: total belanja terkecil agar promosi berlaku. Maks penggunaan total: berapa kali promosi bisa dipakai seluruhnya. Maks per pelanggan: berapa kali satu pelanggan bisa memakainya. Kosongkan untuk tanpa batas."
        >
          <div className="grid grid-cols-3 gap-3">
            {numberField('Min. Pembelian (Rp)', 'min_purchase')}
            {numberField('Maks Penggunaan Total', 'max_usage_total')}
            {numberField('Maks Per Pelanggan', 'max_usage_per_customer')}
          </div>
        </Section>

        <Section title="Opsi Lanjutan">
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={form.is_stackable}
              onChange={(e) => set('is_stackable', e.target.checked)}
            />
            Bisa digabung (stackable)
            <HelpPopover title="Bisa digabung">
              Promosi yang bisa digabung dapat dipakai bersama promosi lain dalam satu transaksi; jika tidak, hanya satu
              promosi yang berlaku per transaksi.
            </HelpPopover>
          </label>
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={form.is_active} onChange={(e) => set('is_active', e.target.checked)} />
            Aktif
          </label>
          <Field label="Prioritas" hint="Semakin tinggi, semakin diprioritaskan">
            <input
              className={`${inputClass} max-w-32`}
              type="number"
              value={form.priority}
              onChange={text('priority')}
            />
          </Field>
        </Section>
      </div>
    </div>
  );
}
