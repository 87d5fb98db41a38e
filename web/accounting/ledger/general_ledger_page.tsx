// The screen "generalLedger": one account's movements over a range of days, with the running
// balance the server counts from the balance before the first day.
import { useMemo, useState } from 'react';
import { BookOpen } from 'lucide-react';
import { PageHeader } from '../../ui/page_header';
import { DataTable, type DataTableColumn } from '../../ui/table_kit';
import { AccountingApi, type LedgerAccount, type LedgerLine } from '../accounting_api';
import { monthStartIso, todayIso } from '../finance_metrics';
import { FIELD, useAccounts } from '../form_kit';
import { rupiah } from '../money';

type Row = LedgerLine & { order: string };

export function GeneralLedgerPage() {
  const accounts = useAccounts();
  const [code, setCode] = useState('');
  const [start, setStart] = useState(monthStartIso());
  const [end, setEnd] = useState(todayIso());
  // The account the rows were read for; none before the first "Tampilkan".
  const [shown, setShown] = useState<LedgerAccount | null>(null);
  const [rows, setRows] = useState<Row[]>([]);

  const show = async () => {
    const account = accounts.find((a) => a.code === code);
    if (!account) return;
    setShown(account);
    try {
      const lines = await AccountingApi.reports.generalLedger({ account_code: code, start_date: start, end_date: end });
      // Within a day the later line comes first when the newest are on top.
      setRows(lines.map((l, i) => ({ ...l, order: `${l.date}#${String(i).padStart(7, '0')}` })));
    } catch {
      setRows([]);
    }
  };

  const columns = useMemo<DataTableColumn<Row>[]>(
    () => [
      { key: 'date', header: 'Tanggal', sortable: true, sortValue: (r) => r.order },
      { key: 'entry_number', header: 'No. Jurnal', render: (r) => r.entry_number || '—' },
      { key: 'description', header: 'Keterangan', render: (r) => r.description ?? '' },
      { key: 'debit', header: 'Debit', align: 'right', render: (r) => (r.debit ? rupiah(r.debit) : '') },
      { key: 'credit', header: 'Kredit', align: 'right', render: (r) => (r.credit ? rupiah(r.credit) : '') },
      { key: 'balance', header: 'Saldo', align: 'right', render: (r) => rupiah(r.balance) },
    ],
    [],
  );
  const accountText = shown ? `${shown.code} ${shown.name}` : '';

  return (
    <div className="flex min-h-full flex-col">
      <PageHeader
        icon={<BookOpen size={20} />}
        title="Buku Besar"
        subtitle="Mutasi per akun pada rentang periode tertentu"
      />
      <div className="flex flex-col gap-4 p-6">
        <div className="flex flex-wrap items-end gap-3">
          <label className="flex min-w-64 flex-col gap-1 text-xs text-[var(--text2)]">
            Akun
            <select aria-label="Akun" className={FIELD} value={code} onChange={(e) => setCode(e.target.value)}>
              <option value="">-- Pilih Akun --</option>
              {accounts.map((a) => (
                <option key={a.code} value={a.code}>
                  {a.code} — {a.name}
                </option>
              ))}
            </select>
          </label>
          <label className="flex flex-col gap-1 text-xs text-[var(--text2)]">
            Dari Tanggal
            <input
              type="date"
              aria-label="Dari Tanggal"
              className={FIELD}
              value={start}
              onChange={(e) => setStart(e.target.value)}
            />
          </label>
          <label className="flex flex-col gap-1 text-xs text-[var(--text2)]">
            Sampai Tanggal
            <input
              type="date"
              aria-label="Sampai Tanggal"
              className={FIELD}
              value={end}
              onChange={(e) => setEnd(e.target.value)}
            />
          </label>
          <button
            type="button"
            disabled={!code}
            onClick={() => void show()}
            className="h-10 rounded-lg bg-[var(--accent)] px-4 text-sm font-semibold text-white disabled:opacity-50"
          >
            Tampilkan
          </button>
        </div>
        {shown ? (
          <>
            <p className="text-sm font-semibold" data-testid="ledger-account">
              {shown.code} — {shown.name} ({shown.account_type})
            </p>
            <DataTable
              items={rows}
              columns={columns}
              getRowKey={(r) => r.order}
              initialSort={{ key: 'date', dir: 'desc' }}
              pageSize={25}
              pageSizeOptions={[25, 50, 100]}
              searchKeys={['entry_number', 'description', () => accountText]}
              searchPlaceholder="Cari no. jurnal atau keterangan…"
              emptyText="Tidak ada transaksi pada periode ini"
            />
          </>
        ) : (
          <p className="rounded-xl border border-dashed border-[var(--border)] p-10 text-center text-sm text-[var(--text3)]">
            Pilih akun dan periode lalu klik Tampilkan
          </p>
        )}
      </div>
    </div>
  );
}
