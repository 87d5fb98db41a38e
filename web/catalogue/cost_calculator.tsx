// The cost of goods from its components; the form shows it in place of its fields.
import { useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { formatNumber } from '../ui/money_format';
import { DialogFooter } from './controls';
import { costTotal, type CostRow } from './product_rules';

const input = 'h-9 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 text-sm';

export function CostCalculator({ onApply, onCancel }: { onApply: (cost: number) => void; onCancel: () => void }) {
  const [rows, setRows] = useState<CostRow[]>([{ name: '', qty: '1', unitPrice: '' }]);
  const total = costTotal(rows);
  const change = (i: number, patch: Partial<CostRow>) =>
    setRows((all) => all.map((r, j) => (j === i ? { ...r, ...patch } : r)));

  return (
    <div className="space-y-3 p-6" data-testid="cost-calculator">
      <div>
        <h2 id="cost-calculator-title" className="text-lg font-semibold">
          Hitung HPP (lanjutan)
        </h2>
        <p className="text-sm text-[var(--text2)]">Rinci komponen biaya/bahan — totalnya jadi HPP produk.</p>
      </div>
      <div className="grid grid-cols-[1fr_4rem_7rem_2rem] gap-2 text-xs font-medium text-[var(--text2)]">
        <span>Komponen / bahan</span>
        <span>Qty</span>
        <span>Harga satuan</span>
        <span />
      </div>
      {rows.map((r, i) => (
        <div key={i} className="grid grid-cols-[1fr_4rem_7rem_2rem] items-center gap-2">
          <input
            className={input}
            aria-label="Komponen / bahan"
            placeholder="mis. Tepung / modal beli"
            value={r.name}
            onChange={(e) => change(i, { name: e.target.value })}
          />
          <input
            className={input}
            aria-label="Qty"
            inputMode="decimal"
            value={r.qty}
            onChange={(e) => change(i, { qty: e.target.value })}
          />
          <input
            className={input}
            aria-label="Harga satuan"
            inputMode="decimal"
            value={r.unitPrice}
            onChange={(e) => change(i, { unitPrice: e.target.value })}
          />
          {rows.length > 1 ? (
            <button
              type="button"
              aria-label="Hapus komponen"
              onClick={() => setRows((all) => all.filter((_, j) => j !== i))}
              className="rounded p-1 text-[var(--text3)] hover:text-[var(--danger)]"
            >
              <Trash2 size={16} />
            </button>
          ) : (
            <span />
          )}
        </div>
      ))}
      <button
        type="button"
        onClick={() => setRows((all) => [...all, { name: '', qty: '1', unitPrice: '' }])}
        className="inline-flex items-center gap-1 text-sm font-semibold text-[var(--accent)]"
      >
        <Plus size={14} />
        Tambah komponen
      </button>
      <p className="text-sm font-semibold" data-testid="cost-total">
        Total HPP: Rp {formatNumber(Math.round(total))}
      </p>
      <DialogFooter onCancel={onCancel} label="Terapkan ke HPP" onConfirm={() => onApply(Math.round(total))} />
    </div>
  );
}
