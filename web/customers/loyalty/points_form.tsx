// "Beri Poin" and "Tukar Poin", opened once an owner's or manager's PIN was given; that PIN goes
// with the request, so the service checks it again.
import { useState } from 'react';
import toast from 'react-hot-toast';
import { serverErrorText } from '../../shared/approval/approval_api';
import { ModalFrame } from '../../ui/modal_frame';
import { formatNumber } from '../../ui/money_format';
import { DialogFooter } from '../../ui/page_controls';
import { inputClass } from '../controls';
import { grantPoints, type GrantType, redeemPoints } from '../customers_api';

export type PointsAction = 'grant' | 'redeem';

const GRANT_TYPES: { value: GrantType; label: string }[] = [
  { value: 'bonus', label: 'Bonus' },
  { value: 'referral', label: 'Referral' },
  { value: 'adjustment', label: 'Adjustment' },
];

export function PointsForm({
  action,
  customerId,
  balance,
  approverPin,
  onClose,
  onDone,
}: {
  action: PointsAction;
  customerId: string;
  balance: number;
  approverPin: string;
  onClose: () => void;
  onDone: () => void;
}) {
  const [amount, setAmount] = useState('');
  const [type, setType] = useState<GrantType>('bonus');
  const [description, setDescription] = useState('');
  const [sending, setSending] = useState(false);
  const granting = action === 'grant';

  const submit = async () => {
    const points = Number.parseInt(amount, 10);
    if (!(points > 0)) {
      toast.error('Jumlah poin harus > 0');
      return;
    }
    if (!granting && points > balance) {
      toast.error('Poin tidak cukup');
      return;
    }
    setSending(true);
    try {
      const text = description.trim();
      if (granting) await grantPoints(customerId, points, type, text, approverPin);
      else await redeemPoints(customerId, points, text, approverPin);
      toast.success(granting ? `+${points} poin berhasil ditambahkan` : `${points} poin berhasil ditukar`);
      onDone();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    } finally {
      setSending(false);
    }
  };

  const title = granting ? 'Beri Poin' : 'Tukar Poin';
  return (
    <ModalFrame labelledBy="points-form-title" backdropTestId="points-form-backdrop" onDismiss={onClose}>
      <form
        noValidate
        className="space-y-3 p-6"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <h2 id="points-form-title" className="text-lg font-semibold">
          {title}
        </h2>
        {!granting && <p className="text-sm text-[var(--text2)]">Saldo: {formatNumber(balance)} poin</p>}
        <label className="flex flex-col gap-1 text-sm font-medium">
          Jumlah Poin
          <input
            className={inputClass}
            type="number"
            min={1}
            placeholder="10"
            value={amount}
            onChange={(e) => setAmount(e.target.value)}
          />
        </label>
        {granting && (
          <label className="flex flex-col gap-1 text-sm font-medium">
            Tipe
            <select className={inputClass} value={type} onChange={(e) => setType(e.target.value as GrantType)}>
              {GRANT_TYPES.map((t) => (
                <option key={t.value} value={t.value}>
                  {t.label}
                </option>
              ))}
            </select>
          </label>
        )}
        <label className="flex flex-col gap-1 text-sm font-medium">
          Keterangan (opsional)
          <input className={inputClass} value={description} onChange={(e) => setDescription(e.target.value)} />
        </label>
        <DialogFooter onCancel={onClose} label={title} saving={sending} />
      </form>
    </ModalFrame>
  );
}
