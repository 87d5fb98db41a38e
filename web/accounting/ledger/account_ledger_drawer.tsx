// The side panel a statement row opens: the ledger lines of one account over the statement's
// period. An answer for an account or period no longer shown is dropped.
import { useEffect, useState } from 'react';
import { X } from 'lucide-react';
import { serverErrorText } from '../../shared/approval/approval_api';
import { useScreenStore } from '../../shared/screen_store';
import { formatCurrency } from '../../ui/money_format';
import { Skeleton } from '../../ui/skeleton';
import { AccountingApi, type LedgerLine } from '../accounting_api';
import type { DateRange } from '../finance_metrics';

export interface AccountLedgerDrawerProps {
  open: boolean;
  onClose: () => void;
  account: { code: string; name?: string } | null;
  period: DateRange;
}

type Load = { state: 'loading' } | { state: 'failed'; message: string } | { state: 'done'; lines: LedgerLine[] };

const amount = (v: number) => (v ? formatCurrency(v) : '—');

export function AccountLedgerDrawer({ open, onClose, account, period }: AccountLedgerDrawerProps) {
  const [load, setLoad] = useState<Load>({ state: 'loading' });
  const setScreen = useScreenStore((s) => s.setScreen);
  const code = account?.code;

  useEffect(() => {
    if (!open || !code) return;
    let current = true;
    setLoad({ state: 'loading' });
    AccountingApi.reports
      .generalLedger({ account_code: code, start_date: period.start, end_date: period.end })
      .then((lines) => current && setLoad({ state: 'done', lines }))
      .catch(
        (error: unknown) =>
          current && setLoad({ state: 'failed', message: serverErrorText(error) ?? 'Gagal memuat detail jurnal' }),
      );
    return () => {
      current = false;
    };
  }, [open, code, period.start, period.end]);

  // The page behind stays still, and Escape closes.
  useEffect(() => {
    if (!open) return;
    const previous = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && onClose();
    document.addEventListener('keydown', onKey);
    return () => {
      document.body.style.overflow = previous;
      document.removeEventListener('keydown', onKey);
    };
  }, [open, onClose]);

  if (!open || !account) return null;
  const lines = load.state === 'done' ? load.lines : [];
  const debit = lines.reduce((s, l) => s + (Number(l.debit) || 0), 0);
  const credit = lines.reduce((s, l) => s + (Number(l.credit) || 0), 0);
  const closing = lines.length > 0 ? Number(lines[lines.length - 1].balance) || 0 : 0;

  return (
    <div
      className="fixed inset-0 z-[1000] flex justify-end bg-black/40"
      data-testid="ledger-drawer-backdrop"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <aside
        role="dialog"
        aria-modal="true"
        aria-labelledby="ledger-drawer-title"
        className="flex h-full w-full max-w-2xl flex-col bg-[var(--surface)] text-[var(--text)] shadow-2xl"
      >
        <header className="flex items-start justify-between gap-3 border-b border-[var(--border)] px-6 py-4">
          <div className="min-w-0">
            <span className="rounded-md bg-[var(--surface2)] px-2 py-0.5 font-mono text-xs">{account.code}</span>
            <h2 id="ledger-drawer-title" className="mt-1 text-lg font-semibold">
              {account.name || 'Detail Akun'}
            </h2>
            <p className="text-xs text-[var(--text2)]">
              Periode {period.start} s/d {period.end}
            </p>
          </div>
          <button type="button" aria-label="Tutup" onClick={onClose} className="rounded-md p-1 text-[var(--text3)]">
            <X size={18} />
          </button>
        </header>
        <div className="grid grid-cols-3 gap-3 border-b border-[var(--border)] px-6 py-4">
          {[
            ['Total Debit', debit, 'drawer-debit'],
            ['Total Kredit', credit, 'drawer-credit'],
            ['Saldo Akhir', closing, 'drawer-closing'],
          ].map(([label, value, id]) => (
            <div key={id} className="rounded-lg bg-[var(--surface2)] p-3">
              <p className="text-xs text-[var(--text2)]">{label}</p>
              <p className="text-sm font-semibold" data-testid={id}>
                {formatCurrency(value as number)}
              </p>
            </div>
          ))}
        </div>
        <div className="flex-1 overflow-y-auto px-6 py-4">
          {load.state === 'failed' ? (
            <p role="alert" className="text-sm text-[var(--danger)]">
              {load.message}
            </p>
          ) : (
            <table className="w-full text-sm">
              <thead className="text-left text-xs text-[var(--text2)]">
                <tr>
                  <th className="pb-2">Tanggal</th>
                  <th className="pb-2">Jurnal</th>
                  <th className="pb-2 text-right">Debit</th>
                  <th className="pb-2 text-right">Kredit</th>
                  <th className="pb-2 text-right">Saldo</th>
                </tr>
              </thead>
              <tbody>
                {load.state === 'loading' ? (
                  Array.from({ length: 6 }, (_, i) => (
                    <tr key={i}>
                      <td colSpan={5} className="py-1">
                        <Skeleton height={20} />
                      </td>
                    </tr>
                  ))
                ) : lines.length === 0 ? (
                  <tr>
                    <td colSpan={5} className="py-8 text-center text-[var(--text3)]">
                      Tidak ada transaksi pada periode ini.
                    </td>
                  </tr>
                ) : (
                  lines.map((l, i) => (
                    <tr key={i} className="border-t border-[var(--border)]" data-testid="drawer-line">
                      <td className="py-2">{l.date}</td>
                      <td className="py-2">
                        <span className="block font-mono text-xs">{l.entry_number}</span>
                        <span className="block text-xs text-[var(--text2)]">{l.description}</span>
                      </td>
                      <td className="py-2 text-right">{amount(l.debit)}</td>
                      <td className="py-2 text-right">{amount(l.credit)}</td>
                      <td className="py-2 text-right">{formatCurrency(l.balance)}</td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          )}
        </div>
        <footer className="flex justify-between gap-2 border-t border-[var(--border)] px-6 py-3">
          <button
            type="button"
            onClick={() => {
              setScreen('generalLedger');
              onClose();
            }}
            className="text-sm font-semibold text-[var(--accent)]"
          >
            Buka Buku Besar Lengkap
          </button>
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
          >
            Tutup
          </button>
        </footer>
      </aside>
    </div>
  );
}
