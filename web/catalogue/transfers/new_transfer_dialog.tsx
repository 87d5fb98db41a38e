// "Buat Transfer Baru": the two outlets, an expected date, a note, and the lines picked from the
// sender's stock.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Trash2 } from 'lucide-react';
import { errorText } from '../../cloud/api_errors';
import type { Outlet } from '../../cloud/entities';
import { ModalFrame } from '../../ui/modal_frame';
import { searchStock, type StockRow } from '../catalogue_api';
import { DialogFooter, Field, fieldClass, SearchBox } from '../controls';
import { formatQty, productLabel } from '../stock_format';
import { createTransfer, type NewTransfer } from './transfer_api';
import { draftProblem, quantityOf } from './transfer_rules';

const SEARCH_SETTLE_MS = 300;
const SEARCH_ROWS = 30;
const SHOWN_RESULTS = 20;

interface Line {
  row: StockRow;
  quantity: number;
}

export function NewTransferDialog({
  outlets,
  onClose,
  onCreated,
}: {
  outlets: readonly Outlet[];
  onClose: () => void;
  onCreated: (id: string) => void;
}) {
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [expected, setExpected] = useState('');
  const [notes, setNotes] = useState('');
  const [search, setSearch] = useState('');
  const [results, setResults] = useState<StockRow[]>([]);
  const [lines, setLines] = useState<Line[]>([]);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!from || search.trim() === '') {
      setResults([]);
      return;
    }
    let live = true;
    const t = setTimeout(() => {
      searchStock(from, search.trim(), SEARCH_ROWS)
        .then((rows) => live && setResults(rows))
        .catch(() => undefined);
    }, SEARCH_SETTLE_MS);
    return () => {
      live = false;
      clearTimeout(t);
    };
  }, [from, search]);

  const chooseFrom = (id: string) => {
    setFrom(id);
    // The receiver list never holds the sender.
    if (to === id) setTo('');
  };

  const add = (row: StockRow) => {
    setLines((prev) => [...prev, { row, quantity: 1 }]);
    setSearch('');
  };

  const shown = results.filter((r) => !lines.some((l) => l.row.variant_id === r.variant_id)).slice(0, SHOWN_RESULTS);

  const submit = async () => {
    const problem = draftProblem(
      from,
      to,
      lines.map((l) => ({ variant_id: l.row.variant_id, quantity: l.quantity })),
    );
    if (problem) {
      toast.error(problem);
      return;
    }
    const body: NewTransfer = {
      from_outlet_id: from,
      to_outlet_id: to,
      items: lines.map((l) => ({ variant_id: l.row.variant_id, quantity_sent: l.quantity })),
    };
    if (expected) body.expected_delivery = expected;
    if (notes.trim()) body.notes = notes.trim();
    setSaving(true);
    try {
      const id = await createTransfer(body);
      toast.success('Transfer dibuat — minta Owner approve');
      onCreated(id);
    } catch (error) {
      toast.error(errorText(error, 'Gagal'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalFrame
      labelledBy="new-transfer-title"
      backdropTestId="new-transfer"
      onDismiss={onClose}
      size="xl"
      panelClassName="p-6"
    >
      <div className="space-y-4">
        <h2 id="new-transfer-title" className="text-lg font-semibold">
          Buat Transfer Baru
        </h2>
        <div className="grid grid-cols-2 gap-3">
          <Field label="Dari Outlet">
            <select value={from} onChange={(e) => chooseFrom(e.target.value)} className={fieldClass}>
              <option value="">Pilih outlet…</option>
              {outlets.map((o) => (
                <option key={o.id} value={o.id}>
                  {o.name ?? o.id}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Ke Outlet">
            <select value={to} onChange={(e) => setTo(e.target.value)} className={fieldClass}>
              <option value="">Pilih outlet…</option>
              {outlets
                .filter((o) => o.id !== from)
                .map((o) => (
                  <option key={o.id} value={o.id}>
                    {o.name ?? o.id}
                  </option>
                ))}
            </select>
          </Field>
          <Field label="Estimasi Sampai (opsional)">
            <input type="date" value={expected} onChange={(e) => setExpected(e.target.value)} className={fieldClass} />
          </Field>
          <Field label="Catatan">
            <input
              value={notes}
              onChange={(e) => setNotes(e.target.value)}
              placeholder="Cth: Stock Lebaran"
              className={fieldClass}
            />
          </Field>
        </div>
        <section className="space-y-2">
          <h3 className="text-sm font-semibold">Item Transfer ({lines.length})</h3>
          {from && (
            <div className="relative">
              <SearchBox value={search} placeholder="Cari produk di outlet asal…" onChange={setSearch} />
              {shown.length > 0 && (
                <div className="absolute z-10 mt-1 max-h-60 w-full overflow-y-auto rounded-lg border border-[var(--border)] bg-[var(--surface)] shadow-lg">
                  {shown.map((r) => (
                    <button
                      key={r.variant_id}
                      type="button"
                      onClick={() => add(r)}
                      className="flex w-full items-center justify-between gap-2 border-b border-[var(--border)] px-3 py-2 text-left text-sm last:border-0 hover:bg-[var(--surface2)]"
                    >
                      <span>
                        <span className="block font-medium">{productLabel(r)}</span>
                        <span className="text-xs text-[var(--text3)]">{r.sku || '—'}</span>
                      </span>
                      <span className="text-xs text-[var(--text2)]">
                        stok: {formatQty(r.quantity)} {r.unit}
                      </span>
                    </button>
                  ))}
                </div>
              )}
            </div>
          )}
          {lines.length === 0 ? (
            <p className="rounded-lg border border-dashed border-[var(--border-default)] p-4 text-center text-sm text-[var(--text2)]">
              Belum ada item — cari produk di atas
            </p>
          ) : (
            <div className="divide-y divide-[var(--border)] rounded-lg border border-[var(--border)]">
              {lines.map((l, index) => (
                <div key={l.row.variant_id} className="flex items-center gap-3 px-3 py-2 text-sm">
                  <span className="min-w-0 flex-1">
                    <span className="block truncate font-medium">{productLabel(l.row)}</span>
                    <span className="text-xs text-[var(--text3)]">{l.row.sku || '—'}</span>
                  </span>
                  <label className="flex items-center gap-2 text-xs text-[var(--text2)]">
                    Qty Kirim
                    <input
                      type="number"
                      step={0.001}
                      min={0.001}
                      aria-label={`Qty Kirim ${productLabel(l.row)}`}
                      value={l.quantity}
                      onChange={(e) => {
                        const quantity = quantityOf(e.target.value);
                        setLines((prev) => prev.map((x, i) => (i === index ? { ...x, quantity } : x)));
                      }}
                      className="h-9 w-24 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-2 text-right"
                    />
                  </label>
                  <button
                    type="button"
                    aria-label={`Hapus ${productLabel(l.row)}`}
                    onClick={() => setLines((prev) => prev.filter((_, i) => i !== index))}
                    className="rounded-md p-1.5 text-[var(--danger)] hover:bg-[var(--surface2)]"
                  >
                    <Trash2 size={16} />
                  </button>
                </div>
              ))}
            </div>
          )}
        </section>
        <DialogFooter
          onCancel={onClose}
          label="Buat Draft"
          saving={saving}
          savingLabel="…"
          disabled={lines.length === 0 || !from || !to}
          onConfirm={() => void submit()}
        />
      </div>
    </ModalFrame>
  );
}
