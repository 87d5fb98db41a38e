// The screen "inventory": the selected outlet's stock as the cloud service holds it, what is low,
// adjustments and minimums, each row's history and the CSV of the shown rows.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Boxes, History, SlidersHorizontal } from 'lucide-react';
import { useAuthStore } from '../cloud/auth_store';
import { saveCsvFileWithToast } from '../shared/files/save_csv_file';
import { requireApproval } from '../ui/approval/require_approval';
import { HelpPopover } from '../ui/help_popover';
import { formatNumber } from '../ui/money_format';
import { PageHeader } from '../ui/page_header';
import { Badge } from '../ui/table_kit';
import { type InventoryItem, listInventory, listLowStock, type Page } from './catalogue_api';
import { INVENTORY_CSV_HEADERS, inventoryCsvRows, STATUS_BADGE, stockStatus } from './inventory_rules';
import { ExportButton, SearchBox } from './controls';
import { Pager } from './pager';
import { StockAdjustDialog, StockHistoryDialog } from './stock_dialogs';

const SEARCH_SETTLE_MS = 400;
const EMPTY: Page<InventoryItem> = { data: [], total: 0, page: 1, total_pages: 1 };

const QUANTITY_TONE = { Habis: 'text-[var(--danger)]', Menipis: 'text-[var(--warning)]', Aman: '' } as const;
const iconButton = 'rounded-lg p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)]';

export function InventoryPage() {
  const outletId = useAuthStore((s) => s.outletId);
  const [tab, setTab] = useState<'all' | 'low'>('all');
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState('');
  const [list, setList] = useState<Page<InventoryItem>>(EMPTY);
  const [low, setLow] = useState<InventoryItem[]>([]);
  const [serial, setSerial] = useState(0);
  const [adjusting, setAdjusting] = useState<InventoryItem | null>(null);
  const [history, setHistory] = useState<InventoryItem | null>(null);
  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    const t = setTimeout(() => setPage(1), SEARCH_SETTLE_MS);
    return () => clearTimeout(t);
  }, [search]);

  // Every keystroke and every outlet switch loads at once, from an emptied table.
  useEffect(() => {
    let live = true;
    setList(EMPTY);
    setLow([]);
    Promise.all([listInventory(page, search.trim()), listLowStock()])
      .then(([items, lowItems]) => {
        if (!live) return;
        setList(items);
        setLow(lowItems);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [page, search, outletId, serial]);

  const rows = tab === 'all' ? list.data : low;

  const exportCsv = async () => {
    if (rows.length === 0) {
      toast.error('Tidak ada data');
      return;
    }
    if (!(await requireApproval({ surface: 'inventory.export', action: 'mengekspor data inventori' }))) return;
    await saveCsvFileWithToast('inventaris_export.csv', INVENTORY_CSV_HEADERS, inventoryCsvRows(rows));
  };

  const tabButton = (id: 'all' | 'low', label: string, count?: number) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => setTab(id)}
      className={`inline-flex items-center gap-2 rounded-lg px-3 py-1.5 text-sm font-medium ${tab === id ? 'bg-[var(--surface)] shadow' : 'text-[var(--text2)]'}`}
    >
      {label}
      {count !== undefined && count > 0 && (
        <span className="rounded-full bg-amber-100 px-1.5 text-xs font-semibold text-amber-700">{count}</span>
      )}
    </button>
  );

  return (
    <div className="flex min-h-full flex-col" data-screen="inventory">
      <PageHeader
        icon={<Boxes size={20} />}
        title="Inventori"
        subtitle={`${list.total} item · ${low.length} menipis`}
        actions={<ExportButton onClick={() => void exportCsv()} />}
      />
      <div className="space-y-3 p-6">
        <div className="flex flex-wrap items-center justify-between gap-3">
          <div role="tablist" className="flex gap-1 rounded-xl bg-[var(--surface2)] p-1">
            {tabButton('all', 'Semua')}
            {tabButton('low', 'Menipis', low.length)}
          </div>
          {tab === 'all' && <SearchBox value={search} placeholder="Cari..." onChange={setSearch} className="w-72" />}
        </div>
        <div className="overflow-x-auto rounded-xl border border-[var(--border)] bg-[var(--surface)]">
          <table className="w-full text-sm [&_td]:px-4 [&_td]:py-2.5 [&_th]:px-4 [&_th]:py-2.5">
            <thead className="bg-[var(--surface2)] text-left text-xs font-semibold uppercase tracking-wide text-[var(--text2)]">
              <tr>
                <th>Produk</th>
                <th>SKU</th>
                <th>
                  <span className="inline-flex items-center gap-1">
                    Stok
                    <HelpPopover title="Stok">
                      Jumlah yang tercatat di server untuk outlet ini, dengan satuannya.
                    </HelpPopover>
                  </span>
                </th>
                <th>
                  <span className="inline-flex items-center gap-1">
                    Min
                    <HelpPopover title="Min">
                      Minimum stok: di bawah atau sama dengan nilai ini stok dianggap menipis.
                    </HelpPopover>
                  </span>
                </th>
                <th>
                  <span className="inline-flex items-center gap-1">
                    Status
                    <HelpPopover title="Status">
                      Habis: stok ≤ 0. Menipis: stok ≤ minimum (bila minimum di atas 0). Aman: selain itu.
                    </HelpPopover>
                  </span>
                </th>
                <th>Aksi</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-[var(--border)]">
              {rows.map((item) => {
                const status = stockStatus(item);
                return (
                  <tr key={item.id} data-testid={`stock-${item.variant_id}`}>
                    <td>
                      <p className="font-medium">{item.product_name || '—'}</p>
                      {item.variant_name && <p className="text-xs text-[var(--text3)]">{item.variant_name}</p>}
                    </td>
                    <td>{item.sku || '—'}</td>
                    <td className={`font-semibold tabular-nums ${QUANTITY_TONE[status]}`}>
                      {formatNumber(Number(item.quantity))} <span className="font-normal">{item.unit}</span>
                    </td>
                    <td className="tabular-nums">{formatNumber(Number(item.min_stock ?? 0))}</td>
                    <td>
                      <Badge variant={STATUS_BADGE[status]}>{status}</Badge>
                    </td>
                    <td>
                      <div className="flex gap-1">
                        <button
                          type="button"
                          title="Riwayat"
                          aria-label="Riwayat"
                          onClick={() => setHistory(item)}
                          className={iconButton}
                        >
                          <History size={16} />
                        </button>
                        <button
                          type="button"
                          title="Adjust"
                          aria-label="Adjust"
                          onClick={() => setAdjusting(item)}
                          className={iconButton}
                        >
                          <SlidersHorizontal size={16} />
                        </button>
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          {rows.length === 0 && (
            <p className="py-10 text-center text-sm text-[var(--text2)]">
              {tab === 'low' ? 'Semua stok aman' : 'Belum ada data'}
            </p>
          )}
        </div>
        {tab === 'all' && <Pager page={page} totalPages={list.total_pages} onPage={setPage} />}
      </div>
      {adjusting && (
        <StockAdjustDialog
          item={adjusting}
          outletId={outletId}
          onClose={() => setAdjusting(null)}
          onSaved={() => {
            setAdjusting(null);
            reload();
          }}
        />
      )}
      {history && <StockHistoryDialog item={history} onClose={() => setHistory(null)} />}
    </div>
  );
}
