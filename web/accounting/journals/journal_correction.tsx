// The correction tab: find a posted journal, see its lines, and reverse it with the right lines
// as a new entry (or none, to reverse only). The original stays as the audit trail.
import { useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { api } from '../../cloud/api';
import { serverErrorText } from '../../shared/approval/approval_api';
import { toastDanger, toastSuccess } from '../../ui/toast_helper';
import { AccountingApi, type JournalEntry, type LedgerAccount } from '../accounting_api';
import { todayIso } from '../finance_metrics';
import { WIDE_FIELD } from '../form_kit';
import { rupiah } from '../money';
import { amountOf, isBalanced, totals } from './journal_rules';

interface ReplacementLine {
  account_code: string;
  debit: number;
  credit: number;
}

/** A reason, and either no lines (reverse only) or lines that balance with a debit above 0. */
export function canCorrect(reason: string, lines: readonly ReplacementLine[]): boolean {
  return reason.trim() !== '' && (lines.length === 0 || isBalanced(lines));
}

export function JournalCorrection({ accounts, onDone }: { accounts: readonly LedgerAccount[]; onDone: () => void }) {
  const [term, setTerm] = useState('');
  const [results, setResults] = useState<JournalEntry[]>([]);
  const [chosen, setChosen] = useState<JournalEntry | null>(null);
  const [date, setDate] = useState(todayIso());
  const [reason, setReason] = useState('');
  const [lines, setLines] = useState<ReplacementLine[]>([]);
  const [postReplacement, setPostReplacement] = useState(true);
  const [working, setWorking] = useState(false);

  const search = async () => {
    try {
      const query: Record<string, unknown> = { status: 'posted', per_page: 10 };
      if (term.trim()) query.search = term.trim();
      setResults((await AccountingApi.journals.list(query)).data.slice(0, 10));
    } catch (error) {
      toastDanger(serverErrorText(error) ?? 'Gagal mencari jurnal');
    }
  };

  const choose = async (entry: JournalEntry) => {
    try {
      const detail = await AccountingApi.journals.get(entry.id);
      setChosen(detail);
      setLines(
        (detail.lines ?? []).map((l) => ({
          account_code: l.account_code,
          debit: Number(l.debit) || 0,
          credit: Number(l.credit) || 0,
        })),
      );
    } catch (error) {
      toastDanger(serverErrorText(error) ?? 'Gagal memuat detail jurnal');
    }
  };

  const change = (i: number, patch: Partial<ReplacementLine>) =>
    setLines((all) => all.map((l, j) => (j === i ? { ...l, ...patch } : l)));

  const submit = async () => {
    if (!chosen) return;
    setWorking(true);
    try {
      const body: Record<string, unknown> = { reason: reason.trim(), post_replacement: postReplacement };
      if (date) body.correction_date = date;
      if (lines.length > 0)
        body.replacement_lines = lines.map((l) => ({
          account_code: l.account_code,
          debit: l.debit || 0,
          credit: l.credit || 0,
        }));
      const answer = (
        await api.post<{ replacement?: unknown }>(`/accounting/journals/${encodeURIComponent(chosen.id)}/correct`, body)
      ).data;
      toastSuccess(answer?.replacement ? 'Jurnal dibalik + entri pengganti dibuat' : 'Jurnal berhasil dibalik');
      onDone();
    } catch (error) {
      toastDanger(serverErrorText(error) ?? 'Gagal mengoreksi jurnal');
    } finally {
      setWorking(false);
    }
  };

  if (!chosen) {
    return (
      <div className="flex flex-col gap-3">
        <p className="text-sm text-[var(--text2)]">
          Sistem membuat jurnal pembalik untuk jurnal yang dipilih, lalu Anda mengisi entri yang benar. Jurnal asli
          tetap tersimpan sebagai jejak audit.
        </p>
        <form
          className="flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            void search();
          }}
        >
          <input
            className={WIDE_FIELD}
            placeholder="Cari no. jurnal / keterangan…"
            value={term}
            onChange={(e) => setTerm(e.target.value)}
          />
          <button type="submit" className="rounded-lg border border-[var(--border-default)] px-4 text-sm">
            Cari
          </button>
        </form>
        {results.length === 0 ? (
          <p className="text-sm text-[var(--text3)]">Cari lalu pilih jurnal terposting.</p>
        ) : (
          <ul className="flex flex-col gap-2">
            {results.map((r) => (
              <li key={r.id}>
                <button
                  type="button"
                  onClick={() => void choose(r)}
                  className="flex w-full justify-between gap-3 rounded-lg border border-[var(--border)] p-3 text-left text-sm hover:border-[var(--accent)]"
                >
                  <span>
                    <span className="block font-mono text-xs">{r.entry_number}</span>
                    <span className="block">{r.description}</span>
                  </span>
                  <span className="font-medium">{rupiah(r.total_debit)}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    );
  }

  const t = totals(lines);
  const balanced = Math.abs(t.debit - t.credit) < 0.01;
  return (
    <div className="flex flex-col gap-4">
      <div className="rounded-lg bg-[var(--surface2)] p-3 text-sm" data-testid="correction-original">
        <div className="mb-1 flex items-start justify-between gap-3">
          <p className="font-semibold">Jurnal asli {chosen.entry_number} — akan dibalik</p>
          <button type="button" onClick={() => setChosen(null)} className="text-sm text-[var(--accent)]">
            ← Pilih jurnal lain
          </button>
        </div>
        {(chosen.lines ?? []).map((l, i) => (
          <p key={i} className="flex justify-between">
            <span>
              {l.debit > 0 ? 'D' : 'K'} · {l.account_code} {l.account_name}
            </span>
            <span>{rupiah(l.debit > 0 ? l.debit : l.credit)}</span>
          </p>
        ))}
      </div>
      <div className="grid grid-cols-[10rem_1fr] gap-3">
        <label className="flex flex-col gap-1 text-sm">
          Tanggal koreksi
          <input type="date" className={WIDE_FIELD} value={date} onChange={(e) => setDate(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Alasan koreksi *
          <input
            className={WIDE_FIELD}
            placeholder="mis. salah akun / nominal"
            value={reason}
            onChange={(e) => setReason(e.target.value)}
          />
        </label>
      </div>
      <div className="flex flex-col gap-2">
        <p className="text-sm font-semibold">
          Entri pengganti (yang benar){' '}
          <span className="font-normal text-[var(--text3)]">(kosongkan = hanya membalik)</span>
        </p>
        {lines.map((l, i) => (
          <div key={i} className="grid grid-cols-[1fr_8rem_8rem_2rem] gap-2" data-testid={`replacement-line-${i}`}>
            <select
              aria-label={`Akun baris ${i + 1}`}
              className={WIDE_FIELD}
              value={l.account_code}
              onChange={(e) => change(i, { account_code: e.target.value })}
            >
              <option value="">Pilih akun…</option>
              {accounts.map((a) => (
                <option key={a.code} value={a.code}>
                  {a.code} — {a.name}
                </option>
              ))}
            </select>
            <input
              aria-label={`Debit baris ${i + 1}`}
              type="number"
              min={0}
              className={`${WIDE_FIELD} text-right`}
              value={l.debit || ''}
              onChange={(e) => change(i, { debit: amountOf(e.target.value), credit: 0 })}
            />
            <input
              aria-label={`Kredit baris ${i + 1}`}
              type="number"
              min={0}
              className={`${WIDE_FIELD} text-right`}
              value={l.credit || ''}
              onChange={(e) => change(i, { credit: amountOf(e.target.value), debit: 0 })}
            />
            <button
              type="button"
              aria-label={`Hapus baris ${i + 1}`}
              onClick={() => setLines((all) => all.filter((_, j) => j !== i))}
              className="rounded-md p-1 text-[var(--danger)]"
            >
              <Trash2 size={16} />
            </button>
          </div>
        ))}
        <button
          type="button"
          onClick={() => setLines((all) => [...all, { account_code: '', debit: 0, credit: 0 }])}
          className="inline-flex items-center gap-1 self-start text-sm font-semibold text-[var(--accent)]"
        >
          <Plus size={16} />
          Tambah Baris
        </button>
        {lines.length > 0 && (
          <>
            <p
              data-testid="correction-balance"
              className={`text-sm ${balanced ? 'text-[var(--success)]' : 'text-[var(--danger)]'}`}
            >
              {balanced ? 'Seimbang' : `Selisih ${rupiah(Math.abs(t.debit - t.credit))}`}
            </p>
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={postReplacement} onChange={(e) => setPostReplacement(e.target.checked)} />
              Langsung posting entri pengganti.
            </label>
          </>
        )}
      </div>
      <div className="flex justify-end">
        <button
          type="button"
          disabled={!canCorrect(reason, lines) || working}
          onClick={() => void submit()}
          className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
        >
          {working ? 'Memproses…' : 'Balik & Koreksi'}
        </button>
      </div>
    </div>
  );
}
