// The screen "loyalty": each customer's points and tier, and one customer's profile with its
// points history. Opening the page has the service expire due points first.
import { useEffect, useState } from 'react';
import { Gift } from 'lucide-react';
import { formatCurrency, formatNumber } from '../../ui/money_format';
import { PageHeader } from '../../ui/page_header';
import { PlaceholderRows, SearchBox, useSettledText } from '../controls';
import { type Customer, expirePoints, listCustomers } from '../customers_api';
import { CustomerProfileView } from './customer_profile';
import { LoyaltyTierBadge } from './loyalty_tier_badge';

const SEARCH_SETTLE_MS = 300;
const PER_PAGE = 50;
const headCell = 'px-4 py-3 text-left text-xs font-semibold uppercase tracking-wide text-[var(--text2)]';

export function LoyaltyPage() {
  const [search, setSearch] = useState('');
  const query = useSettledText(search, SEARCH_SETTLE_MS);
  const [customers, setCustomers] = useState<Customer[]>([]);
  const [loading, setLoading] = useState(true);
  const [chosen, setChosen] = useState<string | null>(null);

  useEffect(() => {
    void expirePoints();
  }, []);

  useEffect(() => {
    if (chosen) return;
    let live = true;
    setLoading(true);
    listCustomers(1, PER_PAGE, query)
      .then((l) => live && setCustomers(l.data))
      .catch(() => undefined)
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [query, chosen]);

  return (
    <div className="flex min-h-full flex-col" data-screen="loyalty">
      <PageHeader icon={<Gift size={20} />} title="Loyalty" subtitle="Kelola poin, tier, dan rewards pelanggan" />
      <div className="space-y-4 p-6">
        {chosen ? (
          <CustomerProfileView customerId={chosen} onBack={() => setChosen(null)} />
        ) : (
          <>
            <SearchBox value={search} placeholder="Cari pelanggan..." onChange={setSearch} className="max-w-md" />
            <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
              <table className="w-full text-sm">
                <thead className="border-b border-[var(--border)]">
                  <tr>
                    <th className={headCell}>Pelanggan</th>
                    <th className={headCell}>Tier</th>
                    <th className={headCell}>Poin</th>
                    <th className={headCell}>Total Belanja</th>
                    <th className={headCell}>Kunjungan</th>
                  </tr>
                </thead>
                <tbody>
                  {loading ? (
                    <PlaceholderRows rows={5} columns={5} />
                  ) : customers.length === 0 ? (
                    <tr>
                      <td colSpan={5} className="px-4 py-12 text-center text-[var(--text2)]">
                        Belum ada pelanggan
                      </td>
                    </tr>
                  ) : (
                    customers.map((c) => (
                      <tr
                        key={c.id}
                        data-testid={`loyalty-${c.id}`}
                        onClick={() => setChosen(c.id)}
                        className="cursor-pointer border-b border-[var(--border)] hover:bg-[var(--surface2)]"
                      >
                        <td className="px-4 py-3">
                          <p className="font-medium">{c.name || '—'}</p>
                          <p className="text-xs text-[var(--text3)]">{c.phone || c.email || '—'}</p>
                        </td>
                        <td className="px-4 py-3">
                          <LoyaltyTierBadge tier={c.tier} />
                        </td>
                        <td className="px-4 py-3">{formatNumber(Number(c.total_points ?? 0))}</td>
                        <td className="px-4 py-3">{formatCurrency(Number(c.total_spent ?? 0))}</td>
                        <td className="px-4 py-3">{formatNumber(Number(c.total_visits ?? 0))}</td>
                      </tr>
                    ))
                  )}
                </tbody>
              </table>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
