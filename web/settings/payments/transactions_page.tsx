// The screen "paymentTransactions": the gateway payments with search and sorting, and the
// owner's refund of a paid one.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Receipt } from 'lucide-react';
import { errorText } from '../../cloud/api_errors';
import { useScreenStore } from '../../shared/screen_store';
import { formatCurrency } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { Badge, DataTable, type DataTableColumn } from '../../ui/table_kit';
import { methodLabel, paymentTime, statusVariant } from './payment_rules';
import { type GatewayPayment, listGatewayPayments } from './payments_api';
import { RefundDialog } from './refund_dialog';
import { useTimedNotice } from './timed_notice';

const headerButton = 'rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-medium';

const timeOf = (p: GatewayPayment) => {
  const ms = p.CreatedAt ? Date.parse(p.CreatedAt) : Number.NaN;
  return Number.isNaN(ms) ? 0 : ms;
};

export function TransactionsPage() {
  const setScreen = useScreenStore((s) => s.setScreen);
  const [payments, setPayments] = useState<GatewayPayment[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [refunding, setRefunding] = useState<GatewayPayment | null>(null);
  const [notice, showNotice] = useTimedNotice();

  const load = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      setPayments(await listGatewayPayments());
    } catch (e) {
      setError(errorText(e, 'Gagal memuat transaksi'));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const columns = useMemo<DataTableColumn<GatewayPayment>[]>(
    () => [
      {
        key: 'CreatedAt',
        header: 'Tanggal',
        sortable: true,
        sortValue: timeOf,
        render: (p) => paymentTime(p.CreatedAt),
      },
      {
        key: 'ExternalID',
        header: 'No / Ref',
        render: (p) => <span className="font-mono text-xs">{p.ExternalID || '—'}</span>,
      },
      { key: 'PaymentMethod', header: 'Metode', render: (p) => methodLabel(p.PaymentMethod) },
      {
        key: 'Status',
        header: 'Status',
        render: (p) => <Badge variant={statusVariant(p.Status)}>{p.Status}</Badge>,
      },
      {
        key: 'AmountNetToWarung',
        header: 'Net',
        align: 'right',
        sortable: true,
        render: (p) => formatCurrency(p.AmountNetToWarung),
      },
      { key: 'Amount', header: 'Jumlah', align: 'right', sortable: true, render: (p) => formatCurrency(p.Amount) },
      {
        key: 'actions',
        header: '',
        align: 'right',
        render: (p) =>
          p.Status === 'PAID' ? (
            <button
              type="button"
              onClick={() => setRefunding(p)}
              className="rounded-lg border border-[var(--border-default)] px-2.5 py-1 text-xs font-semibold text-[var(--danger)]"
            >
              Refund
            </button>
          ) : null,
      },
    ],
    [],
  );

  return (
    <div className="flex min-h-full flex-col" data-screen="paymentTransactions">
      <PageHeader
        icon={<Receipt size={20} />}
        title="Transaksi Pembayaran"
        subtitle="Cari, urutkan, dan telusuri transaksi. Owner dapat melakukan refund pada transaksi PAID"
        actions={
          <>
            <button type="button" className={headerButton} onClick={() => setScreen('paymentReconciliation')}>
              ← Rekonsiliasi
            </button>
            <button type="button" className={headerButton} onClick={() => void load()}>
              Refresh
            </button>
          </>
        }
      />
      <div className="space-y-4 p-6">
        {notice && (
          <p role="status" className="rounded-lg bg-green-50 px-4 py-3 text-sm text-green-800">
            {notice}
          </p>
        )}
        {loading ? (
          <p className="text-sm text-[var(--text2)]">Memuat…</p>
        ) : error ? (
          <p role="alert" className="rounded-lg bg-red-50 px-4 py-3 text-sm text-red-700">
            {error}
          </p>
        ) : (
          <DataTable
            items={payments}
            columns={columns}
            getRowKey={(p) => p.ID}
            searchKeys={['ExternalID', 'PaymentMethod', 'Status']}
            searchPlaceholder="Cari ref, metode, atau status…"
            initialSort={{ key: 'CreatedAt', dir: 'desc' }}
            pageSize={10}
            emptyText="Belum ada transaksi POS digital."
          />
        )}
      </div>
      {refunding && (
        <RefundDialog
          payment={refunding}
          onClose={() => setRefunding(null)}
          onRefunded={() => {
            setRefunding(null);
            showNotice('Refund berhasil dibuat. Customer akan menerima dana 1-14 hari kerja.');
            void load();
          }}
        />
      )}
    </div>
  );
}
