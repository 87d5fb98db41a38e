// The periodic tab: a template, its month and amount, the accounts it lets the user pick, a
// preview of the two lines, and the options of a reversing draft and of posting at once.
import { useState } from 'react';
import { serverErrorText } from '../../shared/approval/approval_api';
import { toastDanger, toastSuccess } from '../../ui/toast_helper';
import { api } from '../../cloud/api';
import type { LedgerAccount } from '../accounting_api';
import { WIDE_FIELD } from '../form_kit';
import { rupiah } from '../money';
import { amountOf, monthName, MONTH_NAMES, previousMonth } from './journal_rules';

export type TemplateSide = { code: string } | { pick: string };

export interface AdjustmentTemplate {
  key: string;
  label: string;
  description?: string;
  example?: string;
  supports_reverse?: boolean;
  debit: TemplateSide;
  credit: TemplateSide;
}

const pickOf = (side: TemplateSide): string | null => ('pick' in side ? side.pick : null);

/** Expense accounts for an expense pick, income accounts for any other. */
export function pickable(accounts: readonly LedgerAccount[], pick: string): LedgerAccount[] {
  return accounts.filter((a) =>
    pick === 'expense'
      ? a.account_type === 'expense'
      : a.account_type === 'revenue' || a.account_type === 'other_income',
  );
}

export function PeriodicAdjustment({
  templates,
  accounts,
  onDone,
}: {
  templates: readonly AdjustmentTemplate[];
  accounts: readonly LedgerAccount[];
  onDone: () => void;
}) {
  const proposed = previousMonth();
  const [chosen, setChosen] = useState<AdjustmentTemplate | null>(null);
  const [month, setMonth] = useState(proposed.month);
  const [year, setYear] = useState(proposed.year);
  const [yearText, setYearText] = useState(String(proposed.year));
  const [amountText, setAmountText] = useState('');
  const [debitPick, setDebitPick] = useState('');
  const [creditPick, setCreditPick] = useState('');
  const [note, setNote] = useState('');
  const [autoReverse, setAutoReverse] = useState(false);
  const [postNow, setPostNow] = useState(false);
  const [saving, setSaving] = useState(false);

  const choose = (t: AdjustmentTemplate | null) => {
    setChosen(t);
    setAmountText('');
    setDebitPick('');
    setCreditPick('');
    setNote('');
    setAutoReverse(false);
  };

  if (!chosen) {
    return (
      <div className="flex flex-col gap-3">
        <p className="text-sm text-[var(--text2)]">Pilih jenis penyesuaian periodik:</p>
        {templates.map((t) => (
          <button
            key={t.key}
            type="button"
            onClick={() => choose(t)}
            className="rounded-lg border border-[var(--border)] p-3 text-left hover:border-[var(--accent)]"
          >
            <span className="block text-sm font-semibold">{t.label}</span>
            {t.description && <span className="block text-xs text-[var(--text2)]">{t.description}</span>}
          </button>
        ))}
      </div>
    );
  }

  const debitKind = pickOf(chosen.debit);
  const creditKind = pickOf(chosen.credit);
  const debitCode = debitKind ? debitPick : 'code' in chosen.debit ? chosen.debit.code : '';
  const creditCode = creditKind ? creditPick : 'code' in chosen.credit ? chosen.credit.code : '';
  const nameOf = (code: string) => accounts.find((a) => a.code === code)?.name ?? '';
  const amount = amountOf(amountText);
  const canSave =
    amount > 0 && (!debitKind || debitPick !== '') && (!creditKind || creditPick !== '') && debitCode !== creditCode;
  const period = `${monthName(month)} ${year}`;

  const sidePicker = (side: 'Debit' | 'Kredit', kind: string, value: string, set: (v: string) => void) => (
    <label className="flex flex-col gap-1 text-sm">
      {`Akun ${side} (${kind === 'expense' ? 'beban' : 'pendapatan'})`}
      <select className={WIDE_FIELD} value={value} onChange={(e) => set(e.target.value)}>
        <option value="">Pilih akun…</option>
        {pickable(accounts, kind).map((a) => (
          <option key={a.code} value={a.code}>
            {a.code} — {a.name}
          </option>
        ))}
      </select>
    </label>
  );

  const save = async () => {
    setSaving(true);
    try {
      const body: Record<string, unknown> = {
        template_key: chosen.key,
        period_year: year,
        period_month: month,
        amount,
        auto_reverse_next_period: Boolean(chosen.supports_reverse) && autoReverse,
        post_now: postNow,
      };
      if (debitKind) body.debit_account_code = debitPick;
      if (creditKind) body.credit_account_code = creditPick;
      if (note.trim()) body.description = note.trim();
      const answer = (await api.post<{ journal?: { status?: string } }>('/accounting/adjustments', body)).data;
      toastSuccess(
        answer?.journal?.status === 'posted' ? 'Jurnal penyesuaian diposting' : 'Jurnal penyesuaian dibuat (draft)',
      );
      onDone();
    } catch (error) {
      toastDanger(serverErrorText(error) ?? 'Gagal membuat penyesuaian');
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-start justify-between gap-3">
        <div>
          <p className="text-sm font-semibold">{chosen.label}</p>
          {chosen.example && <p className="text-xs text-[var(--text3)]">{chosen.example}</p>}
        </div>
        <button type="button" onClick={() => choose(null)} className="text-sm text-[var(--accent)]">
          ← Pilih jenis lain
        </button>
      </div>
      <div className="grid grid-cols-3 gap-3">
        <label className="flex flex-col gap-1 text-sm">
          Bulan
          <select className={WIDE_FIELD} value={month} onChange={(e) => setMonth(Number(e.target.value))}>
            {MONTH_NAMES.map((name, i) => (
              <option key={name} value={i + 1}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Tahun
          <input
            className={WIDE_FIELD}
            inputMode="numeric"
            value={yearText}
            onChange={(e) => {
              setYearText(e.target.value);
              const n = Number.parseInt(e.target.value, 10);
              if (Number.isFinite(n) && n > 0) setYear(n);
            }}
          />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Nominal (Rp)
          <input
            className={WIDE_FIELD}
            type="number"
            min={0}
            value={amountText}
            onChange={(e) => setAmountText(e.target.value)}
          />
        </label>
      </div>
      {(debitKind || creditKind) && (
        <div className="grid grid-cols-2 gap-3">
          {debitKind && sidePicker('Debit', debitKind, debitPick, setDebitPick)}
          {creditKind && sidePicker('Kredit', creditKind, creditPick, setCreditPick)}
        </div>
      )}
      <div className="rounded-lg bg-[var(--surface2)] p-3 text-sm" data-testid="adjustment-preview">
        <p className="mb-1 text-xs font-semibold text-[var(--text2)]">Pratinjau (akhir {period})</p>
        <p className="flex justify-between">
          <span>
            D · {debitCode || '-'} {nameOf(debitCode)}
          </span>
          <span>{rupiah(amount)}</span>
        </p>
        <p className="flex justify-between pl-6">
          <span>
            K · {creditCode || '-'} {nameOf(creditCode)}
          </span>
          <span>{rupiah(amount)}</span>
        </p>
      </div>
      <label className="flex flex-col gap-1 text-sm">
        Keterangan (opsional)
        <input
          className={WIDE_FIELD}
          placeholder={`Penyesuaian — ${chosen.label} ${period}`}
          value={note}
          onChange={(e) => setNote(e.target.value)}
        />
      </label>
      {chosen.supports_reverse && (
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={autoReverse} onChange={(e) => setAutoReverse(e.target.checked)} />
          Buat jurnal pembalik otomatis (draft) di awal {monthName(month + 1)} — lazim untuk akrual.
        </label>
      )}
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={postNow} onChange={(e) => setPostNow(e.target.checked)} />
        Langsung posting (kalau tidak, disimpan sebagai draft).
      </label>
      <div className="flex justify-end">
        <button
          type="button"
          disabled={!canSave || saving}
          onClick={() => void save()}
          className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
        >
          {saving ? 'Menyimpan…' : 'Simpan Penyesuaian'}
        </button>
      </div>
    </div>
  );
}
