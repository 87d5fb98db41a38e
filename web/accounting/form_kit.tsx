// What the accounting forms share: the look of a field, the chart of accounts for a picker,
// and a dialog's title bar.
import { useEffect, useState } from 'react';
import { X } from 'lucide-react';
import { AccountingApi, type LedgerAccount } from './accounting_api';

export const FIELD = 'h-10 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';
export const WIDE_FIELD = `${FIELD} w-full`;

/** The chart of accounts, read once; a failure leaves it empty. */
export function useAccounts(): LedgerAccount[] {
  const [accounts, setAccounts] = useState<LedgerAccount[]>([]);
  useEffect(() => {
    let live = true;
    AccountingApi.coa
      .list()
      .then((list) => live && setAccounts(list))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return accounts;
}

export function DialogTitleBar({ id, title, onClose }: { id: string; title: string; onClose: () => void }) {
  return (
    <div className="flex items-center justify-between border-b border-[var(--border)] px-6 py-4">
      <h2 id={id} className="text-lg font-semibold">
        {title}
      </h2>
      <button type="button" aria-label="Tutup" onClick={onClose} className="rounded-md p-1 text-[var(--text3)]">
        <X size={18} />
      </button>
    </div>
  );
}
