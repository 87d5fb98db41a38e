// "Riwayat Penggunaan": every use of a promotion at the checkout, searchable and by promotion.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import { TablePagination } from '../../ui/table_kit';
import { SearchBox, useSettledText } from '../controls';
import type { Paged } from '../customers_api';
import { type Promotion, usageTypeLabel } from './promotion_rules';
import { listUsage, type PromotionUse } from './promotions_api';

const SEARCH_SETTLE_MS = 300;
const EMPTY: Paged<PromotionUse> = { data: [], total: 0, page: 1, total_pages: 1 };

const timeFormat = new Intl.DateTimeFormat('id-ID', {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

function usageTime(iso: string): string {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : timeFormat.format(d);
}

export function UsageHistory({ promotions }: { promotions: Promotion[] }) {
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const query = useSettledText(search, SEARCH_SETTLE_MS, () => setPage(1));
  const [promotionId, setPromotionId] = useState('');
  const [list, setList] = useState<Paged<PromotionUse>>(EMPTY);

  useEffect(() => {
    let live = true;
    listUsage(page, query, promotionId)
      .then((l) => live && setList(l))
      .catch(() => live && toast.error('Gagal memuat riwayat'));
    return () => {
      live = false;
    };
  }, [page, query, promotionId]);

  const filtered = query !== '' || promotionId !== '';
  return (
    <div className="space-y-3" data-testid="usage-history">
      <div className="flex flex-wrap items-center gap-2">
        <SearchBox
          value={search}
          placeholder="Cari nama promo, pelanggan, kasir, no. transaksi..."
          onChange={setSearch}
          className="min-w-72 flex-1"
        />
        <select
          aria-label="Promosi"
          className="h-10 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm"
          value={promotionId}
          onChange={(e) => {
            setPromotionId(e.target.value);
            setPage(1);
          }}
        >
          <option value="">Semua Promosi</option>
          {promotions.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </div>
      <div className="flex items-center gap-3 text-sm text-[var(--text2)]">
        <span>{formatNumber(list.total)} penggunaan ditemukan</span>
        {filtered && (
          <button
            type="button"
            className="text-[var(--accent)]"
            onClick={() => {
              setSearch('');
              setPromotionId('');
              setPage(1);
            }}
          >
            Reset filter
          </button>
        )}
      </div>
      {list.data.length === 0 ? (
        <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-10 text-center">
          <p className="font-semibold">Belum ada riwayat penggunaan promosi</p>
          <p className="text-sm text-[var(--text2)]">Riwayat akan muncul setelah transaksi menggunakan promo</p>
        </div>
      ) : (
        <ul className="divide-y divide-[var(--border)] rounded-xl border border-[var(--border)] bg-[var(--surface)]">
          {list.data.map((u) => (
            <li key={u.id} data-testid={`usage-${u.id}`} className="flex items-start gap-3 p-4 text-sm">
              <div className="min-w-0 flex-1">
                <div className="flex flex-wrap items-center gap-2">
                  <span className="font-semibold">{u.promotion_name}</span>
                  <span className="rounded-full bg-[var(--surface2)] px-2 py-0.5 text-xs">
                    {usageTypeLabel(u.discount_type)}
                  </span>
                  {u.promo_code && <code className="text-xs">{u.promo_code}</code>}
                </div>
                <p className="text-[var(--text2)]">
                  {[u.customer_name, u.customer_phone].filter(Boolean).join(' · ') || 'Tanpa pelanggan'}
                </p>
                <p className="text-xs text-[var(--text3)]">
                  Kasir: {u.cashier_name ?? '—'} · {u.transaction_number ?? ''}
                </p>
              </div>
              <div className="text-right">
                <p className="font-semibold text-[var(--danger)]">-{formatCurrency(Number(u.discount_applied ?? 0))}</p>
                <p className="text-xs text-[var(--text3)]">{usageTime(u.created_at)}</p>
              </div>
            </li>
          ))}
        </ul>
      )}
      <TablePagination page={page} totalPages={list.total_pages} onPageChange={setPage} />
    </div>
  );
}
