// The add and edit form of an outlet, behind the approval gate.
import { useState } from 'react';
import toast from 'react-hot-toast';
import { errorText } from '../../cloud/api_errors';
import { requireApproval } from '../../ui/approval/require_approval';
import { ModalFrame } from '../../ui/modal_frame';
import {
  formValuesOf,
  type ManagedOutlet,
  type OutletFormValues,
  outletBody,
  saveOutlet,
  TIME_ZONES,
  zoneLabel,
} from './outlets_api';

const input = 'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';
const label = 'flex flex-col gap-1 text-sm font-medium';

export function OutletForm({
  outlet,
  fuelStation,
  onClose,
  onSaved,
}: {
  outlet: ManagedOutlet | null;
  fuelStation: boolean;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [values, setValues] = useState<OutletFormValues>(() => formValuesOf(outlet));
  const [saving, setSaving] = useState(false);
  const set =
    <K extends keyof OutletFormValues>(key: K) =>
    (value: OutletFormValues[K]) =>
      setValues((v) => ({ ...v, [key]: value }));

  const save = async () => {
    if (!values.name.trim()) {
      toast.error('Nama outlet wajib diisi');
      return;
    }
    const approved = await requireApproval(
      outlet
        ? { surface: 'outlets.update', action: 'menyimpan perubahan outlet' }
        : { surface: 'outlets.create', action: 'menambah outlet' },
    );
    if (!approved) return;
    setSaving(true);
    try {
      await saveOutlet(outlet?.id ?? null, outletBody(values, fuelStation));
      toast.success(outlet ? 'Outlet diperbarui' : 'Outlet ditambahkan');
      onSaved();
    } catch (e) {
      toast.error(errorText(e, 'Gagal menyimpan'));
    } finally {
      setSaving(false);
    }
  };

  const text = (key: 'address' | 'city' | 'province' | 'phone', caption: string) => (
    <label className={label}>
      {caption}
      <input className={input} value={values[key]} onChange={(e) => set(key)(e.target.value)} />
    </label>
  );

  return (
    <ModalFrame labelledBy="outlet-form-title" backdropTestId="outlet-form-backdrop" onDismiss={onClose} size="lg">
      <form
        noValidate
        className="space-y-3 p-6"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <h2 id="outlet-form-title" className="text-lg font-semibold">
          {outlet ? 'Edit Outlet' : 'Tambah Outlet'}
        </h2>
        <div className="grid grid-cols-2 gap-3">
          <label className={label}>
            Nama Outlet *
            <input
              className={input}
              placeholder="Outlet Utama"
              value={values.name}
              onChange={(e) => set('name')(e.target.value)}
            />
          </label>
          <label className={label}>
            Kode
            <input
              className={input}
              placeholder="OTL-001"
              maxLength={20}
              value={values.code}
              onChange={(e) => set('code')(e.target.value)}
            />
          </label>
        </div>
        {text('address', 'Alamat')}
        <div className="grid grid-cols-2 gap-3">
          {text('city', 'Kota')}
          {text('province', 'Provinsi')}
        </div>
        <div className="grid grid-cols-2 gap-3">
          {text('phone', 'Telepon')}
          <label className={label}>
            Zona Waktu
            <select className={input} value={values.timezone} onChange={(e) => set('timezone')(e.target.value)}>
              {TIME_ZONES.map((zone) => (
                <option key={zone} value={zone}>
                  {zoneLabel(zone)}
                </option>
              ))}
            </select>
          </label>
        </div>
        {fuelStation && (
          <label className="flex items-start gap-2 rounded-lg border border-[var(--border)] p-3 text-sm">
            <input
              type="checkbox"
              className="mt-0.5"
              checked={values.bbmFinal}
              onChange={(e) => set('bbmFinal')(e.target.checked)}
            />
            <span>
              <span className="font-medium">Lokasi BBM final terpisah</span>
              <span className="mt-0.5 block text-xs text-[var(--text2)]">
                Outlet ini lokasi penjualan BBM terpisah yang dikenai PPh final. Gaji dan biaya outlet ini dikeluarkan
                dari dasar PPh badan non-final.
              </span>
            </span>
          </label>
        )}
        <div className="flex justify-end gap-2 pt-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
          >
            Batal
          </button>
          <button
            type="submit"
            disabled={saving}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            {saving ? '...' : outlet ? 'Simpan' : 'Tambah'}
          </button>
        </div>
      </form>
    </ModalFrame>
  );
}
