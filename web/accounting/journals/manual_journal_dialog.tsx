// "Jurnal Manual Baru": a dated, described journal of two or more lines, saved as a draft.
import { useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { ModalFrame } from '../../ui/modal_frame';
import { showToast } from '../../ui/toast_helper';
import { AccountingApi } from '../accounting_api';
import { todayIso } from '../finance_metrics';
import { DialogTitleBar, WIDE_FIELD } from '../form_kit';
import { rupiah } from '../money';
import { amountOf, checkManualJournal, type DraftLine, emptyLine, totals } from './journal_rules';

export function ManualJournalDialog({ onClose, onSaved }: { onClose: () => void; onSaved: () => void }) {
  const [date, setDate] = useState(todayIso());
  const [description, setDescription] = useState('');
  const [lines, setLines] = useState<DraftLine[]>([emptyLine(), emptyLine()]);
  const [saving, setSaving] = useState(false);
  const t = totals(lines);
  const difference = Math.abs(t.debit - t.credit);

  const change = (i: number, patch: Partial<DraftLine>) =>
    setLines((all) => all.map((l, j) => (j === i ? { ...l, ...patch } : l)));

  const save = async () => {
    const checked = checkManualJournal(date, description, lines);
    if (!checked.ok) {
      showToast(checked.message, { variant: checked.variant });
      return;
    }
    setSaving(true);
    try {
      await AccountingApi.journals.create({
        entry_date: date,
        description: description.trim(),
        lines: checked.lines.map((l) => ({
          account_code: l.account_code,
          description: l.description,
          debit: l.debit,
          credit: l.credit,
        })),
      });
      onSaved();
      onClose();
    } catch {
      // The form stays as it was for another try.
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalFrame
      labelledBy="manual-journal-title"
      backdropTestId="manual-journal-backdrop"
      onDismiss={onClose}
      size="xl"
    >
      <DialogTitleBar id="manual-journal-title" title="Jurnal Manual Baru" onClose={onClose} />
      <div className="flex flex-col gap-4 p-6">
        <div className="grid grid-cols-[10rem_1fr] gap-3">
          <label className="flex flex-col gap-1 text-sm">
            Tanggal
            <input type="date" className={WIDE_FIELD} value={date} onChange={(e) => setDate(e.target.value)} />
          </label>
          <label className="flex flex-col gap-1 text-sm">
            Deskripsi
            <input
              className={WIDE_FIELD}
              placeholder="Deskripsi jurnal..."
              value={description}
              onChange={(e) => setDescription(e.target.value)}
            />
          </label>
        </div>
        <table className="w-full text-sm">
          <thead className="text-left text-xs text-[var(--text2)]">
            <tr>
              <th className="pb-1">Akun</th>
              <th className="pb-1">Keterangan</th>
              <th className="pb-1 text-right">Debit</th>
              <th className="pb-1 text-right">Credit</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {lines.map((l, i) => (
              <tr key={i} data-testid={`manual-line-${i}`}>
                <td className="pr-2 pb-2">
                  <input
                    aria-label={`Kode akun baris ${i + 1}`}
                    className={WIDE_FIELD}
                    placeholder="1-1000"
                    value={l.account_code}
                    onChange={(e) => change(i, { account_code: e.target.value })}
                  />
                </td>
                <td className="pr-2 pb-2">
                  <input
                    aria-label={`Keterangan baris ${i + 1}`}
                    className={WIDE_FIELD}
                    value={l.description}
                    onChange={(e) => change(i, { description: e.target.value })}
                  />
                </td>
                <td className="pr-2 pb-2">
                  <input
                    aria-label={`Debit baris ${i + 1}`}
                    type="number"
                    min={0}
                    className={`${WIDE_FIELD} text-right`}
                    value={l.debit || ''}
                    onChange={(e) => change(i, { debit: amountOf(e.target.value) })}
                  />
                </td>
                <td className="pr-2 pb-2">
                  <input
                    aria-label={`Credit baris ${i + 1}`}
                    type="number"
                    min={0}
                    className={`${WIDE_FIELD} text-right`}
                    value={l.credit || ''}
                    onChange={(e) => change(i, { credit: amountOf(e.target.value) })}
                  />
                </td>
                <td className="pb-2">
                  {lines.length > 2 && (
                    <button
                      type="button"
                      aria-label={`Hapus baris ${i + 1}`}
                      onClick={() => setLines((all) => all.filter((_, j) => j !== i))}
                      className="rounded-md p-1 text-[var(--danger)]"
                    >
                      <Trash2 size={16} />
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr className="font-semibold">
              <td colSpan={2}>
                <button
                  type="button"
                  onClick={() => setLines((all) => [...all, emptyLine()])}
                  className="inline-flex items-center gap-1 text-sm font-semibold text-[var(--accent)]"
                >
                  <Plus size={16} />
                  Tambah Baris
                </button>
              </td>
              <td className="pr-2 text-right" data-testid="manual-total-debit">
                {rupiah(t.debit)}
              </td>
              <td className="pr-2 text-right" data-testid="manual-total-credit">
                {rupiah(t.credit)}
              </td>
              <td />
            </tr>
          </tfoot>
        </table>
        {difference > 0 && t.debit > 0 && (
          <p className="text-sm text-[var(--danger)]">
            Selisih: {rupiah(difference)} — Debit dan Credit harus seimbang
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
          >
            Batal
          </button>
          <button
            type="button"
            disabled={saving}
            onClick={() => void save()}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            {saving ? 'Menyimpan...' : 'Simpan Jurnal'}
          </button>
        </div>
      </div>
    </ModalFrame>
  );
}
