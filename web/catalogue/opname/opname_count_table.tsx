// The count table: one row per shown item with its system quantity, the counted quantity
// typed in, the difference and, for a difference, its reason and note. Only the rows in view
// are in the page, so a session of thousands of variants types as fast as one of ten.
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { observeElementRect, useVirtualizer } from '@tanstack/react-virtual';
import { formatCurrency } from '../../ui/money_format';
import { formatQty, formatSignedQty, productLabel } from '../stock_format';
import type { OpnameItem } from './opname_api';
import { type CountEdit, type Edits, effectiveCount, editOf, parseCountInput, VARIANCE_REASONS } from './opname_rules';

const ROW_HEIGHT = 64;

function VarianceCell({ item, count }: { item: OpnameItem; count: number | null }) {
  if (count === null) return <span className="text-[var(--text3)]">—</span>;
  const diff = Math.round((count - Number(item.system_qty)) * 1000) / 1000;
  if (diff === 0) return <span className="font-medium text-[var(--success)]">✓ Sesuai</span>;
  const tone = diff < 0 ? 'text-[var(--danger)]' : 'text-[var(--success)]';
  return (
    <span className={`tabular-nums ${tone}`}>
      <span className="block font-semibold">{formatSignedQty(diff)}</span>
      <span className="block text-xs">{formatCurrency(Math.round(diff * Number(item.unit_cost)))}</span>
    </span>
  );
}

export function OpnameCountTable({
  items,
  edits,
  locked,
  blind,
  onEdit,
}: {
  items: readonly OpnameItem[];
  edits: Edits;
  locked: boolean;
  blind: boolean;
  onEdit: (item: OpnameItem, change: Partial<CountEdit>) => void;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const pendingFocus = useRef<number | null>(null);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 6,
    // Until the table has a height of its own (not laid out yet), a window's worth of rows shows.
    observeElementRect: (instance, report) =>
      observeElementRect(instance, (rect) => report(rect.height > 0 ? rect : { ...rect, height: window.innerHeight })),
  });

  // Enter in a count moves on to the next row's count, scrolled into view first.
  useEffect(() => {
    const index = pendingFocus.current;
    if (index === null) return;
    const input = scroller.current?.querySelector<HTMLInputElement>(`input[data-count-index="${index}"]`);
    if (!input) return;
    pendingFocus.current = null;
    input.focus();
    input.select();
  });

  const onCountKey = (e: KeyboardEvent<HTMLInputElement>, index: number) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (index + 1 >= items.length) return;
    pendingFocus.current = index + 1;
    virtualizer.scrollToIndex(index + 1);
    // The row may be in the page already: then no render follows the scroll.
    const input = scroller.current?.querySelector<HTMLInputElement>(`input[data-count-index="${index + 1}"]`);
    if (input) {
      pendingFocus.current = null;
      input.focus();
      input.select();
    }
  };

  const columns = blind ? 'minmax(0,1fr) 190px 280px' : 'minmax(0,1fr) 110px 190px 140px 280px';
  if (items.length === 0) return <p className="py-10 text-center text-sm text-[var(--text2)]">Tidak ada item</p>;

  return (
    <div role="table" aria-label="Hitung stok" className="rounded-xl border border-[var(--border)] bg-[var(--surface)]">
      <div
        role="row"
        className="grid gap-3 border-b border-[var(--border)] bg-[var(--surface2)] px-4 py-2.5 text-xs font-semibold uppercase tracking-wide text-[var(--text2)]"
        style={{ gridTemplateColumns: columns }}
      >
        <span role="columnheader">Produk</span>
        {!blind && <span role="columnheader">Sistem</span>}
        <span role="columnheader">Hitung Fisik</span>
        {!blind && <span role="columnheader">Variance</span>}
        <span role="columnheader">Catatan</span>
      </div>
      <div ref={scroller} className="max-h-[60vh] overflow-auto" data-testid="count-scroller">
        <div role="rowgroup" className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((row) => {
            const item = items[row.index];
            const edit = edits[item.variant_id];
            const count = effectiveCount(item, edits);
            const differs = count !== null && Math.round((count - Number(item.system_qty)) * 1000) !== 0;
            const saved = editOf(item, edits);
            return (
              <div
                key={item.variant_id}
                role="row"
                data-testid={`count-row-${item.variant_id}`}
                data-edited={edit ? 'true' : undefined}
                className={`absolute left-0 top-0 grid w-full items-center gap-3 border-b border-[var(--border)] px-4 text-sm ${edit ? 'bg-amber-50' : ''}`}
                style={{ height: ROW_HEIGHT, transform: `translateY(${row.start}px)`, gridTemplateColumns: columns }}
              >
                <span role="cell" className="min-w-0">
                  <span className="block truncate font-medium">{productLabel(item)}</span>
                  <span className="block truncate text-xs text-[var(--text3)]">{item.sku || '—'}</span>
                </span>
                {!blind && (
                  <span role="cell" className="tabular-nums">
                    {formatQty(item.system_qty)} <span className="text-xs text-[var(--text3)]">{item.unit}</span>
                  </span>
                )}
                <span role="cell" className="flex items-center gap-1">
                  <input
                    type="number"
                    step={0.001}
                    aria-label={`Hitung Fisik ${productLabel(item)}`}
                    data-count-index={row.index}
                    value={count ?? ''}
                    disabled={locked}
                    onChange={(e) => onEdit(item, { qty: parseCountInput(e.target.value) })}
                    onKeyDown={(e) => onCountKey(e, row.index)}
                    className="h-9 w-24 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 text-right tabular-nums disabled:opacity-60"
                  />
                  {!locked && !blind && (
                    <button
                      type="button"
                      onClick={() => onEdit(item, { qty: Number(item.system_qty) })}
                      className="rounded-md px-1.5 py-1 text-xs text-[var(--accent)] hover:bg-[var(--surface2)]"
                    >
                      = sistem
                    </button>
                  )}
                </span>
                {!blind && (
                  <span role="cell">
                    <VarianceCell item={item} count={count} />
                  </span>
                )}
                <span role="cell" className="flex gap-1">
                  {differs && !blind && (
                    <>
                      <select
                        aria-label={`Alasan ${productLabel(item)}`}
                        value={saved.reason}
                        disabled={locked}
                        onChange={(e) => onEdit(item, { reason: e.target.value })}
                        className="h-9 w-32 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-1 text-xs"
                      >
                        <option value="">Alasan selisih…</option>
                        {VARIANCE_REASONS.map((r) => (
                          <option key={r.key} value={r.key}>
                            {r.label}
                          </option>
                        ))}
                      </select>
                      <input
                        aria-label={`Catatan ${productLabel(item)}`}
                        value={saved.notes}
                        disabled={locked}
                        onChange={(e) => onEdit(item, { notes: e.target.value })}
                        className="h-9 min-w-0 flex-1 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 text-xs"
                      />
                    </>
                  )}
                </span>
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
