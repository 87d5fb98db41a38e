// The equipment page's dialogs: the item form, a new maintenance log, and the supervisor's
// confirmation of a log with their own PIN.
import { useEffect, useState } from 'react';
import { EQUIPMENT_CATEGORY_LABELS, EQUIPMENT_CONDITION_LABELS, MAINTENANCE_TYPE_LABELS } from '../../shared/excel';
import { HelpPopover } from '../../ui/help_popover';
import { LabelledInput, LabelledSelect } from '../../ui/labelled_input';
import { TitledDialog } from '../../ui/titled_dialog';
import { DialogForm, fieldClass, NotesField, primaryButton, secondaryButton, useWrite } from '../supply_kit';
import { addLog, confirmLog, listPeople, saveEquipment } from './equipment_api';
import {
  canConfirm,
  type EquipmentForm,
  equipmentBody,
  equipmentFormOf,
  type EquipmentItem,
  logBody,
  type LogForm,
  type MaintenanceLog,
  NEW_EQUIPMENT,
  newLogForm,
  type Person,
  pinDigits,
  showDate,
  typeOf,
} from './equipment_rules';

const options = (labels: Readonly<Record<string, string>>) => Object.entries(labels);

export function EquipmentFormDialog({
  item,
  onClose,
  onDone,
}: {
  item: EquipmentItem | null;
  onClose(): void;
  onDone(text: string): void;
}) {
  const [form, setForm] = useState<EquipmentForm>(() => (item ? equipmentFormOf(item) : NEW_EQUIPMENT));
  const { busy: saving, run } = useWrite(onDone);
  const set = (key: keyof EquipmentForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));
  const submit = () =>
    run(() => saveEquipment(item?.id ?? null, equipmentBody(form)), item ? 'Diperbarui' : 'Ditambahkan');
  return (
    <DialogForm
      id="equipment-form"
      title={`${item ? 'Edit' : 'Tambah'} Peralatan`}
      onClose={onClose}
      onSubmit={submit}
      disabled={saving || form.name.trim() === ''}
    >
      <div className="col-span-2">
        <LabelledInput label="Nama *" value={form.name} onChange={set('name')} />
      </div>
      <LabelledSelect
        label="Kategori"
        value={form.category}
        onChange={set('category')}
        options={options(EQUIPMENT_CATEGORY_LABELS)}
      />
      <LabelledSelect
        label="Kondisi"
        value={form.condition}
        onChange={set('condition')}
        options={options(EQUIPMENT_CONDITION_LABELS)}
      />
      <LabelledInput label="Merek" value={form.brand} onChange={set('brand')} />
      <LabelledInput label="Model" value={form.model} onChange={set('model')} />
      <LabelledInput label="Serial Number" value={form.serial_number} onChange={set('serial_number')} />
      <LabelledInput label="Lokasi" value={form.location} onChange={set('location')} />
      <LabelledInput label="Tanggal Beli" type="date" value={form.purchase_date} onChange={set('purchase_date')} />
      <LabelledInput label="Harga Beli (Rp)" type="number" value={form.purchase_cost} onChange={set('purchase_cost')} />
      <div>
        <span className="flex items-center gap-1 text-sm">
          <HelpPopover title="Umur Ekonomis">
            <p>Perkiraan lama peralatan dipakai, dalam bulan penuh:</p>
            <ul className="mt-1 list-disc pl-4">
              <li>Elektronik dan komputer: 48 bulan</li>
              <li>Mesin, peralatan dapur dan produksi, furnitur, kendaraan: 48–96 bulan</li>
              <li>Bangunan: 240 bulan</li>
              <li>Kelompok pajak 1 dan 2: 4 dan 8 tahun</li>
            </ul>
            <p className="mt-1">
              Contoh: kompor Rp 6.000.000 selama 60 bulan tanpa nilai sisa menyusut Rp 100.000 per bulan. Penyusutan
              dibukukan setiap bulan.
            </p>
          </HelpPopover>
        </span>
        <LabelledInput
          label="Umur Ekonomis (bln)"
          type="number"
          placeholder="mis. 60"
          value={form.useful_life_months}
          onChange={set('useful_life_months')}
        />
      </div>
      <LabelledInput label="Nilai Sisa (Rp)" type="number" value={form.salvage_value} onChange={set('salvage_value')} />
      <LabelledInput label="Garansi Sampai" type="date" value={form.warranty_until} onChange={set('warranty_until')} />
      <NotesField value={form.notes} onChange={set('notes')} />
    </DialogForm>
  );
}

export function LogFormDialog({
  item,
  onClose,
  onDone,
}: {
  item: EquipmentItem;
  onClose(): void;
  onDone(text: string): void;
}) {
  const [form, setForm] = useState<LogForm>(() => newLogForm());
  const { busy: saving, run } = useWrite(onDone);
  const set = (key: keyof LogForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));
  const submit = () =>
    run(async () => {
      await addLog(item.id, logBody(form));
      setForm(newLogForm());
    }, 'Log perawatan ditambahkan');
  return (
    <DialogForm
      id="log-form"
      title="Tambah Log Perawatan"
      subtitle={item.name}
      onClose={onClose}
      onSubmit={submit}
      disabled={saving || form.description.trim() === '' || form.performed_by.trim() === ''}
    >
      <LabelledSelect
        label="Tipe Perawatan"
        value={form.maintenance_type}
        onChange={set('maintenance_type')}
        options={options(MAINTENANCE_TYPE_LABELS)}
      />
      <LabelledInput label="Tanggal Pelaksanaan" type="date" value={form.performed_at} onChange={set('performed_at')} />
      <div className="col-span-2">
        <LabelledInput label="Deskripsi *" value={form.description} onChange={set('description')} />
      </div>
      <LabelledInput
        label="Dilakukan Oleh *"
        placeholder="Nama teknisi"
        value={form.performed_by}
        onChange={set('performed_by')}
      />
      <LabelledInput label="No. HP Pelaksana" value={form.performer_phone} onChange={set('performer_phone')} />
      <LabelledInput label="Biaya (Rp)" type="number" value={form.cost} onChange={set('cost')} />
      <LabelledInput label="Jadwal Berikutnya" type="date" value={form.next_due} onChange={set('next_due')} />
      <NotesField value={form.notes} onChange={set('notes')} placeholder="Info tambahan..." />
    </DialogForm>
  );
}

export function ConfirmLogDialog({
  item,
  log,
  onClose,
  onDone,
}: {
  item: EquipmentItem;
  log: MaintenanceLog;
  onClose(): void;
  onDone(text: string): void;
}) {
  const [people, setPeople] = useState<Person[]>([]);
  const [userId, setUserId] = useState('');
  const [pin, setPin] = useState('');
  const { busy: sending, run } = useWrite(onDone);
  useEffect(() => {
    let live = true;
    void listPeople().then((list) => live && setPeople(list));
    return () => {
      live = false;
    };
  }, []);
  const ready = canConfirm(userId, pin, sending);
  const submit = () => {
    if (ready) void run(() => confirmLog(item.id, log.id, pin, userId), 'Perawatan dikonfirmasi oleh supervisor');
  };
  const facts: [string, string][] = [
    ['Peralatan', item.name],
    ['Tipe', MAINTENANCE_TYPE_LABELS[typeOf(log.maintenance_type)]],
    ['Tanggal', showDate(log.performed_at)],
    ['Pelaksana', log.performer_phone ? `${log.performed_by} (${log.performer_phone})` : log.performed_by],
  ];
  return (
    <TitledDialog
      id="log-confirm"
      title="Konfirmasi Supervisor"
      subtitle="Konfirmasi bahwa perawatan telah diawasi dengan benar"
      onClose={onClose}
    >
      <dl className="mb-4 grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 rounded-lg bg-[var(--surface2)] p-3 text-sm">
        {facts.map(([k, v]) => (
          <div key={k} className="contents">
            <dt className="text-[var(--text2)]">{k}</dt>
            <dd>{v}</dd>
          </div>
        ))}
        <dd className="col-span-2 pt-1">{log.description}</dd>
      </dl>
      <label className="mb-3 block text-sm">
        Supervisor / Penanggung Jawab *
        <select className={fieldClass} value={userId} onChange={(e) => setUserId(e.target.value)}>
          <option value="">— Pilih karyawan —</option>
          {people.map((p) => (
            <option key={p.id} value={p.id}>
              {p.role_name ? `${p.name} (${p.role_name})` : p.name}
            </option>
          ))}
        </select>
      </label>
      <label className="block text-sm">
        PIN Karyawan *
        <input
          type="password"
          inputMode="numeric"
          autoComplete="off"
          placeholder="------"
          className={`${fieldClass} tracking-widest`}
          value={pin}
          onChange={(e) => setPin(pinDigits(e.target.value))}
          onKeyDown={(e) => {
            if (e.key === 'Enter') submit();
          }}
        />
        <span className="text-xs text-[var(--text3)]">Masukkan PIN karyawan yang dipilih untuk konfirmasi</span>
      </label>
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={secondaryButton} onClick={onClose}>
          Batal
        </button>
        <button type="button" className={primaryButton} disabled={!ready} onClick={submit}>
          Konfirmasi
        </button>
      </div>
    </TitledDialog>
  );
}
