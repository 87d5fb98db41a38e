import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { Loader2, Tag, X } from 'lucide-react';
import type { CartItem } from '../../shared/cart_store';
import { formatCurrency } from '../../ui/money_format';
import type { AppliedPromo } from '../receipt/receipt_types';
import { applyPromotions } from './promo_api';

export const PROMO_DEBOUNCE_MS = 300;

interface Props {
  subtotal: number;
  customerId: string | null;
  items: CartItem[];
  onDiscountChange(totalDiscount: number, promos: AppliedPromo[]): void;
  disabled?: boolean;
}

export function PromoPanel({ subtotal, customerId, items, onDiscountChange, disabled = false }: Props) {
  const [code, setCode] = useState('');
  const [lockedCode, setLockedCode] = useState<string | null>(null);
  const [promos, setPromos] = useState<AppliedPromo[]>([]);
  const [loading, setLoading] = useState(false);
  const [open, setOpen] = useState(false);
  const serial = useRef(0);
  const itemsRef = useRef(items);
  itemsRef.current = items;
  const reportRef = useRef(onDiscountChange);
  reportRef.current = onDiscountChange;

  const apply = useCallback(
    async (withCode: string | null) => {
      const mine = ++serial.current;
      setLoading(true);
      const outcome = await applyPromotions(itemsRef.current, subtotal, customerId, withCode);
      // A newer request has been sent meanwhile: its answer is the one that counts.
      if (mine !== serial.current) return;
      setLoading(false);
      setPromos(outcome.promos);
      reportRef.current(outcome.totalDiscount, outcome.promos);
      if (withCode !== null && outcome.message) {
        if (outcome.lockCode) toast.success(outcome.message);
        else toast.error(outcome.message);
      }
      if (outcome.lockCode && withCode !== null) {
        setLockedCode(withCode);
        setCode('');
      }
    },
    [subtotal, customerId],
  );

  const lockedRef = useRef(lockedCode);
  lockedRef.current = lockedCode;
  useEffect(() => {
    if (disabled) return;
    const timer = setTimeout(() => void apply(lockedRef.current), PROMO_DEBOUNCE_MS);
    return () => clearTimeout(timer);
    // Re-applied when the subtotal, the number of lines or the customer changes.
  }, [subtotal, items.length, customerId, disabled]);

  const submit = () => {
    const typed = code.trim();
    if (typed === '' || loading) return;
    void apply(typed);
  };

  const removeCode = () => {
    setLockedCode(null);
    void apply(null);
  };

  if (promos.length === 0 && !open && lockedCode === null) {
    return (
      <button
        type="button"
        disabled={disabled}
        onClick={() => setOpen(true)}
        className="flex w-full items-center gap-2 rounded-xl border border-dashed border-[var(--border-default)] px-3 py-2 text-sm text-[var(--accent)]"
      >
        <Tag size={16} /> Punya kode promo?
      </button>
    );
  }

  const listed = promos.reduce((sum, p) => sum + p.discount, 0);
  return (
    <div
      className="space-y-2 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3 text-sm"
      data-testid="promo-panel"
    >
      <div className="flex items-center justify-between font-semibold">
        <span className="flex items-center gap-2">
          <Tag size={16} /> Promosi {loading && <Loader2 size={14} className="animate-spin" />}
        </span>
        {listed > 0 && <span className="text-[var(--success)]">-{formatCurrency(listed)}</span>}
      </div>
      {promos.map((p, i) => (
        <div key={`${p.name}-${i}`} className="flex justify-between text-[var(--text2)]">
          <span>{p.name}</span>
          <span>-{formatCurrency(p.discount)}</span>
        </div>
      ))}
      {lockedCode !== null ? (
        <div className="flex items-center justify-between rounded-lg bg-[var(--bg-success)] px-2 py-1">
          <span className="font-mono font-semibold">{lockedCode}</span>
          <button type="button" aria-label="Hapus kode promo" disabled={disabled} onClick={removeCode}>
            <X size={14} />
          </button>
        </div>
      ) : (
        <div className="flex gap-2">
          <input
            value={code}
            disabled={disabled}
            onChange={(e) => setCode(e.target.value.toUpperCase())}
            onKeyDown={(e) => e.key === 'Enter' && submit()}
            placeholder="Masukkan kode promo"
            className="min-w-0 flex-1 rounded-lg border border-[var(--border-default)] bg-[var(--bg)] px-2 py-1 uppercase"
          />
          <button
            type="button"
            disabled={disabled || code.trim() === '' || loading}
            onClick={submit}
            className="rounded-lg bg-[var(--accent)] px-3 py-1 font-semibold text-white disabled:opacity-50"
          >
            Pakai
          </button>
        </div>
      )}
    </div>
  );
}
