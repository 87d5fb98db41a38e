// The owner's rules for free-of-charge sales: limits, the manager's PIN and the categories.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { X } from 'lucide-react';
import { addCategory, type CompCategory, limitOf, limitText } from './comp_rules';
import { LoadPanel, SaveButton, Switch, TabCard, TextField } from './controls';
import { useGuardedSave } from './guarded_save';
import { loadCompSettings, saveCompSettings } from './settings_api';
import { useLoadedRecord } from './use_loaded_record';

interface CompForm {
  perShift: string;
  perDay: string;
  perTxn: string;
  requirePin: boolean;
  categories: CompCategory[];
}

async function loadForm(): Promise<CompForm> {
  const s = await loadCompSettings();
  return {
    perShift: limitText(s.max_per_shift),
    perDay: limitText(s.max_per_day_amount),
    perTxn: limitText(s.max_per_txn_amount),
    requirePin: s.require_manager_pin,
    categories: s.categories,
  };
}

export function CompTab() {
  const record = useLoadedRecord(loadForm, []);
  const saver = useGuardedSave();
  const [newId, setNewId] = useState('');
  const [newLabel, setNewLabel] = useState('');
  const f = record.value;
  const set = <K extends keyof CompForm>(key: K, value: CompForm[K]) =>
    record.setValue((current) => ({ ...current, [key]: value }));

  useEffect(() => {
    if (record.state === 'failed') toast.error('Gagal memuat pengaturan comp');
  }, [record.state]);

  const add = () => {
    if (!f) return;
    const added = addCategory(f.categories, newId, newLabel);
    if (!added.ok) {
      toast.error(added.error);
      return;
    }
    set('categories', added.value);
    setNewId('');
    setNewLabel('');
  };

  const save = async () => {
    if (!f) return;
    const limits = [limitOf(f.perShift), limitOf(f.perDay), limitOf(f.perTxn)];
    const failed = limits.find((l) => !l.ok);
    if (failed && !failed.ok) {
      toast.error(failed.error);
      return;
    }
    const [perShift, perDay, perTxn] = limits.map((l) => (l.ok ? l.value : -1));
    if (f.categories.length === 0) {
      toast.error('Minimal satu kategori');
      return;
    }
    await saver.run(
      { surface: 'settings.comp.save', action: 'menyimpan pengaturan complimentary' },
      () =>
        saveCompSettings({
          max_per_shift: perShift,
          max_per_day_amount: perDay,
          max_per_txn_amount: perTxn,
          require_manager_pin: f.requirePin,
          categories: f.categories,
        }),
      'Pengaturan comp disimpan',
      'Gagal menyimpan',
    );
  };

  return (
    <TabCard
      title="Complimentary"
      subtitle="Transaksi gratis (entertainment, keluarga, sample) dikecualikan dari laporan PPN/PPh. Atur limit & kategori untuk mencegah penyalahgunaan."
    >
      <LoadPanel state={record.state} onRetry={record.reload} />
      {f ? (
        <div className="space-y-5">
          <fieldset className="space-y-3">
            <legend className="text-sm font-semibold text-[var(--text)]">Limit Complimentary</legend>
            <p className="text-xs text-[var(--text3)]">Kosongkan untuk unlimited.</p>
            <div className="grid gap-3 sm:grid-cols-3">
              <TextField
                label="Maks. per shift (jumlah transaksi)"
                inputMode="numeric"
                value={f.perShift}
                onChange={(v) => set('perShift', v)}
              />
              <TextField
                label="Maks. per hari (Rp)"
                inputMode="numeric"
                value={f.perDay}
                onChange={(v) => set('perDay', v)}
              />
              <TextField
                label="Maks. per transaksi (Rp)"
                inputMode="numeric"
                value={f.perTxn}
                onChange={(v) => set('perTxn', v)}
              />
            </div>
          </fieldset>
          <Switch
            label="Wajib PIN Manager"
            hint="Disarankan ON. Mematikan = kasir bisa tandai gratis tanpa approval."
            checked={f.requirePin}
            onChange={(v) => set('requirePin', v)}
          />
          <fieldset className="space-y-2">
            <legend className="mb-1 text-sm font-semibold text-[var(--text)]">Kategori</legend>
            {f.categories.length === 0 ? <p className="text-sm text-[var(--text3)]">Belum ada kategori</p> : null}
            {f.categories.map((c) => (
              <div
                key={c.id}
                data-category={c.id}
                className="flex items-center justify-between rounded-lg border border-[var(--border)] px-3 py-2 text-sm"
              >
                <span>
                  <code className="mr-2 text-xs text-[var(--text3)]">{c.id}</code>
                  {c.label}
                </span>
                <button
                  type="button"
                  aria-label={`Hapus kategori ${c.label}`}
                  onClick={() =>
                    set(
                      'categories',
                      f.categories.filter((x) => x.id !== c.id),
                    )
                  }
                  className="text-[var(--text3)] hover:text-red-600"
                >
                  <X size={16} />
                </button>
              </div>
            ))}
            <div className="flex flex-wrap items-end gap-2">
              <div className="w-40">
                <TextField label="ID kategori" value={newId} onChange={setNewId} />
              </div>
              <div className="min-w-48 flex-1">
                <TextField label="Label kategori" value={newLabel} onChange={setNewLabel} />
              </div>
              <button
                type="button"
                onClick={add}
                className="h-10 rounded-lg border border-[var(--border-default)] px-3 text-sm font-medium"
              >
                + Tambah
              </button>
            </div>
          </fieldset>
        </div>
      ) : null}
      <div className="flex justify-end">
        <SaveButton
          onClick={() => void save()}
          disabled={record.state !== 'ready'}
          busy={saver.saving}
          busyLabel="Menyimpan..."
        />
      </div>
    </TabCard>
  );
}
