// The supplier page's dialogs: the supplier form and the copy of master data from another outlet.
import { useState } from 'react';
import { useAuthStore } from '../../cloud/auth_store';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { DialogForm, failureText, NotesField, primaryButton, secondaryButton, useWrite } from '../supply_kit';
import {
  chosenInOrder,
  COPY_ENTITIES,
  type CopyEntity,
  copySummary,
  NEW_SUPPLIER,
  PAYMENT_TERMS,
  type Supplier,
  type SupplierForm,
  supplierFormOf,
} from './supplier_rules';
import { copyMasterData, saveSupplier } from './suppliers_api';

export function SupplierFormDialog({
  supplier,
  onClose,
  onDone,
}: {
  supplier: Supplier | null;
  onClose(): void;
  onDone(text: string): void;
}) {
  const [form, setForm] = useState<SupplierForm>(() => (supplier ? supplierFormOf(supplier) : NEW_SUPPLIER));
  const { busy: saving, run } = useWrite(onDone);
  const set = (key: keyof SupplierForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));
  const field = (label: string, key: keyof SupplierForm, wide = false) => (
    <div className={wide ? 'col-span-2' : ''}>
      <LabelledInput label={label} value={String(form[key])} onChange={set(key)} />
    </div>
  );
  const submit = () =>
    run(
      () => saveSupplier(supplier?.id ?? null, { ...form, name: form.name.trim() }),
      supplier ? 'Supplier diperbarui' : 'Supplier ditambahkan',
    );
  return (
    <DialogForm
      id="supplier-form"
      title={supplier ? 'Edit Supplier' : 'Tambah Supplier'}
      onClose={onClose}
      onSubmit={submit}
      submitLabel={supplier ? 'Simpan' : 'Tambah'}
      disabled={saving || form.name.trim() === ''}
    >
      {field('Nama Supplier *', 'name', true)}
      {field('Kontak Person', 'contact_person')}
      {field('Telepon', 'phone')}
      {field('Email', 'email')}
      <LabelledSelect
        label="Termin Bayar"
        value={form.payment_terms}
        onChange={set('payment_terms')}
        options={PAYMENT_TERMS}
      />
      {field('Alamat', 'address', true)}
      {field('Kota', 'city')}
      {field('Provinsi', 'province')}
      <fieldset className="col-span-2 grid grid-cols-3 gap-3 rounded-lg border border-[var(--border)] p-3">
        <legend className="px-1 text-sm font-semibold">Informasi Bank</legend>
        {field('Nama Bank', 'bank_name')}
        {field('No. Rekening', 'bank_account')}
        {field('Atas Nama', 'bank_holder')}
      </fieldset>
      {field('NPWP', 'tax_id')}
      <NotesField value={form.notes} onChange={set('notes')} />
    </DialogForm>
  );
}

const FIRST_CHOICE = new Set<CopyEntity>(['suppliers']);

export function CopyDialog({ onClose, onDone }: { onClose(): void; onDone(text: string, copied: boolean): void }) {
  const outlets = useAuthStore((s) => s.outlets);
  const current = useAuthStore((s) => s.outletId);
  const [source, setSource] = useState('');
  const [chosen, setChosen] = useState<Set<CopyEntity>>(FIRST_CHOICE);
  const [copying, setCopying] = useState(false);
  const others = outlets.filter((o) => o.id !== current);
  const target = outlets.find((o) => o.id === current)?.name ?? 'Outlet aktif';

  const toggle = (id: CopyEntity) =>
    setChosen((c) => {
      const next = new Set(c);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const copy = async () => {
    if (!current) return;
    setCopying(true);
    try {
      const copied = await copyMasterData(source, current, chosenInOrder(chosen));
      onDone(copySummary(chosen, copied), true);
      setChosen(FIRST_CHOICE);
      setSource('');
    } catch (e) {
      onDone(failureText(e), false);
    } finally {
      setCopying(false);
    }
  };
  return (
    <TitledDialog id="master-copy" title="Salin Data dari Outlet Lain" onClose={() => !copying && onClose()}>
      <p className="mb-4 text-sm text-[var(--text2)]">
        Supplier, peralatan, bahan baku dan perlengkapan dari outlet lain disalin ke outlet yang sedang aktif. Data yang
        namanya sudah ada di outlet ini tidak diduplikasi.
      </p>
      <LabelledSelect
        label="Outlet sumber"
        value={source}
        onChange={setSource}
        options={[['', '— Pilih outlet —'], ...others.map((o) => [o.id, o.name ?? o.id] as const)]}
      />
      <p className="mt-2 text-sm">
        Tujuan: <span className="font-semibold">{target}</span>
      </p>
      <fieldset className="mt-4">
        <legend className="mb-1 text-sm font-semibold">Data yang disalin</legend>
        <div className="grid grid-cols-2 gap-2">
          {COPY_ENTITIES.map((e) => (
            <label key={e.id} className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={chosen.has(e.id)} onChange={() => toggle(e.id)} />
              {e.label}
            </label>
          ))}
        </div>
        <p className="mt-2 text-xs text-[var(--text3)]">
          Bahan baku dan perlengkapan disalin dengan stok 0 dan dihubungkan ke supplier dengan nama yang sama; centang
          juga &quot;Supplier&quot;.
        </p>
      </fieldset>
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={secondaryButton} disabled={copying} onClick={onClose}>
          Batal
        </button>
        <button
          type="button"
          className={primaryButton}
          disabled={copying || source === '' || chosen.size === 0}
          onClick={() => void copy()}
        >
          {copying ? 'Menyalin...' : 'Salin'}
        </button>
      </div>
    </TitledDialog>
  );
}
