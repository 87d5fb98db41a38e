// The payment methods the selected outlet's checkout offers.
import toast from 'react-hot-toast';
import { useAuthStore } from '../../cloud/auth_store';
import { LoadPanel, SaveButton, Switch, TabCard } from './controls';
import { useGuardedSave } from './guarded_save';
import { loadEnabledMethods, saveEnabledMethods } from './settings_api';
import { useLoadedRecord } from './use_loaded_record';

export const PAYMENT_METHODS = [
  { id: 'cash', name: 'Tunai', description: 'Pembayaran uang cash', group: 'Dasar' },
  { id: 'qris', name: 'QRIS', description: 'Scan QR universal', group: 'Digital' },
  { id: 'gopay', name: 'GoPay', description: 'E-wallet Gojek', group: 'Digital' },
  { id: 'shopeepay', name: 'ShopeePay', description: 'E-wallet Shopee', group: 'Digital' },
  { id: 'bank_bca', name: 'BCA Virtual Account', description: 'Transfer via BCA', group: 'Bank Transfer' },
  { id: 'bank_bni', name: 'BNI Virtual Account', description: 'Transfer via BNI', group: 'Bank Transfer' },
  { id: 'bank_bri', name: 'BRI Virtual Account', description: 'Transfer via BRI', group: 'Bank Transfer' },
  { id: 'bank_mandiri', name: 'Mandiri Virtual Account', description: 'Transfer via Mandiri', group: 'Bank Transfer' },
  { id: 'edc_debit', name: 'Kartu Debit (EDC)', description: 'Mesin EDC debit', group: 'Kartu' },
  { id: 'edc_credit', name: 'Kartu Kredit (EDC)', description: 'Mesin EDC kredit', group: 'Kartu' },
] as const;

const GROUPS = [...new Set(PAYMENT_METHODS.map((m) => m.group))];

export function PaymentTab() {
  const outletId = useAuthStore((s) => s.outletId);
  const record = useLoadedRecord(loadEnabledMethods, [outletId]);
  const saver = useGuardedSave();
  const enabled = record.value ?? [];

  const toggle = (id: string, on: boolean) =>
    record.setValue((list) => (on ? [...list.filter((m) => m !== id), id] : list.filter((m) => m !== id)));

  const save = async () => {
    if (record.state !== 'ready') return;
    if (enabled.length === 0) {
      toast.error('Minimal 1 metode');
      return;
    }
    await saver.run(
      { surface: 'settings.payment.save', action: 'menyimpan metode pembayaran' },
      () => saveEnabledMethods(enabled),
      'Disimpan',
      'Gagal',
    );
  };

  return (
    <TabCard
      title="Metode Pembayaran"
      subtitle={
        <span>Pilih metode yang tersedia di kasir{record.state === 'ready' ? ` · ${enabled.length} aktif` : ''}</span>
      }
    >
      <LoadPanel state={record.state} onRetry={record.reload} />
      {record.state === 'ready'
        ? GROUPS.map((group) => (
            <div key={group} className="space-y-3">
              <h3 className="text-xs font-semibold uppercase tracking-wide text-[var(--text3)]">{group}</h3>
              {PAYMENT_METHODS.filter((m) => m.group === group).map((m) => (
                <Switch
                  key={m.id}
                  label={m.name}
                  hint={m.description}
                  checked={enabled.includes(m.id)}
                  onChange={(on) => toggle(m.id, on)}
                />
              ))}
            </div>
          ))
        : null}
      <div className="flex justify-end">
        <SaveButton
          label="Simpan Perubahan"
          onClick={() => void save()}
          disabled={record.state !== 'ready'}
          busy={saver.saving}
        />
      </div>
    </TabCard>
  );
}
