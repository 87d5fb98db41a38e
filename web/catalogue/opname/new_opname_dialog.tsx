// "Mulai Sesi Opname": the outlet, the scope with its category or chosen products, and a note.
// The server takes the snapshot when the session is made.
import { useEffect, useState, type FormEvent } from 'react';
import toast from 'react-hot-toast';
import { Check } from 'lucide-react';
import { errorText } from '../../cloud/api_errors';
import type { Outlet } from '../../cloud/entities';
import { ModalFrame } from '../../ui/modal_frame';
import { type Category, listCategories, searchStock, type StockRow } from '../catalogue_api';
import { DialogFooter, Field, fieldClass, SearchBox } from '../controls';
import { productLabel } from '../stock_format';
import { createSession, type NewSession } from './opname_api';
import { SCOPES } from './opname_rules';

const PICKER_SETTLE_MS = 300;
const PICKER_ROWS = 20;

/** The first failed check of the form, or null when it may be sent. */
export function newSessionProblem(outletId: string, scope: string, categoryId: string, chosen: number): string | null {
  if (!outletId) return 'Pilih outlet';
  if (scope === 'category' && !categoryId) return 'Pilih kategori dulu';
  if (scope === 'custom' && chosen === 0) return 'Pilih minimal 1 produk';
  return null;
}

export function NewOpnameDialog({
  outlets,
  onClose,
  onCreated,
}: {
  outlets: readonly Outlet[];
  onClose: () => void;
  onCreated: (id: string) => void;
}) {
  const [outletId, setOutletId] = useState(outlets[0]?.id ?? '');
  const [scope, setScope] = useState<string>('full');
  const [categoryId, setCategoryId] = useState('');
  const [notes, setNotes] = useState('');
  const [categories, setCategories] = useState<Category[]>([]);
  const [search, setSearch] = useState('');
  const [rows, setRows] = useState<StockRow[]>([]);
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!outletId && outlets[0]) setOutletId(outlets[0].id);
  }, [outlets, outletId]);

  useEffect(() => {
    listCategories()
      .then(setCategories)
      .catch(() => undefined);
  }, []);

  useEffect(() => {
    if (scope !== 'custom' || !outletId) {
      setRows([]);
      return;
    }
    let live = true;
    const t = setTimeout(() => {
      searchStock(outletId, search.trim(), PICKER_ROWS)
        .then((found) => live && setRows(found))
        .catch(() => undefined);
    }, PICKER_SETTLE_MS);
    return () => {
      live = false;
      clearTimeout(t);
    };
  }, [scope, search, outletId]);

  const toggle = (variantId: string) =>
    setChosen((prev) => {
      const next = new Set(prev);
      if (next.has(variantId)) next.delete(variantId);
      else next.add(variantId);
      return next;
    });

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    const problem = newSessionProblem(outletId, scope, categoryId, chosen.size);
    if (problem) {
      toast.error(problem);
      return;
    }
    const body: NewSession = { outlet_id: outletId, scope };
    if (notes.trim()) body.notes = notes.trim();
    if (scope === 'category') body.category_id = categoryId;
    if (scope === 'custom') body.variant_ids = [...chosen];
    setSaving(true);
    try {
      const id = await createSession(body);
      toast.success('Sesi dibuat — lanjut hitung stok');
      onCreated(id);
    } catch (error) {
      toast.error(errorText(error, 'Gagal'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalFrame
      labelledBy="new-opname-title"
      backdropTestId="new-opname"
      onDismiss={onClose}
      size="lg"
      panelClassName="p-6"
    >
      <form onSubmit={(e) => void submit(e)} className="space-y-4">
        <h2 id="new-opname-title" className="text-lg font-semibold">
          Mulai Sesi Opname
        </h2>
        <Field label="Outlet">
          <select value={outletId} onChange={(e) => setOutletId(e.target.value)} className={fieldClass}>
            {outlets.map((o) => (
              <option key={o.id} value={o.id}>
                {o.name ?? o.id}
              </option>
            ))}
          </select>
        </Field>
        <fieldset className="space-y-1">
          <legend className="text-sm font-medium text-[var(--text2)]">Scope</legend>
          <div className="grid grid-cols-2 gap-2">
            {SCOPES.map((s) => (
              <label
                key={s.key}
                className={`cursor-pointer rounded-lg border p-3 text-sm ${scope === s.key ? 'border-[var(--accent)] bg-[var(--accent-light)]' : 'border-[var(--border-default)]'}`}
              >
                <input
                  type="radio"
                  name="scope"
                  value={s.key}
                  checked={scope === s.key}
                  onChange={() => setScope(s.key)}
                  className="sr-only"
                />
                <span className="block font-semibold">{s.label}</span>
                <span className="text-xs text-[var(--text2)]">{s.hint}</span>
              </label>
            ))}
          </div>
        </fieldset>
        {scope === 'category' && (
          <Field label="Kategori">
            <select value={categoryId} onChange={(e) => setCategoryId(e.target.value)} className={fieldClass}>
              <option value="">— Pilih kategori —</option>
              {categories.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          </Field>
        )}
        {scope === 'custom' && (
          <div className="space-y-2">
            <SearchBox value={search} placeholder="Cari produk / SKU…" onChange={setSearch} />
            <div className="max-h-56 overflow-y-auto rounded-lg border border-[var(--border)]">
              {rows.length === 0 ? (
                <p className="p-4 text-center text-sm text-[var(--text2)]">
                  {outletId ? 'Ketik untuk cari produk…' : 'Pilih outlet dulu'}
                </p>
              ) : (
                rows.map((r) => (
                  <button
                    key={r.variant_id}
                    type="button"
                    aria-pressed={chosen.has(r.variant_id)}
                    onClick={() => toggle(r.variant_id)}
                    className="flex w-full items-center justify-between gap-2 border-b border-[var(--border)] px-3 py-2 text-left text-sm last:border-0 hover:bg-[var(--surface2)]"
                  >
                    <span>
                      <span className="block font-medium">{productLabel(r)}</span>
                      <span className="text-xs text-[var(--text3)]">{r.sku || '—'}</span>
                    </span>
                    {chosen.has(r.variant_id) && <Check size={16} className="text-[var(--accent)]" />}
                  </button>
                ))
              )}
            </div>
            <p className="text-xs text-[var(--text2)]">{chosen.size} produk dipilih</p>
          </div>
        )}
        <Field label="Catatan (opsional)">
          <input
            value={notes}
            onChange={(e) => setNotes(e.target.value)}
            placeholder="Cth: Opname akhir bulan"
            className={fieldClass}
          />
        </Field>
        <p className="rounded-lg bg-[var(--surface2)] p-3 text-xs text-[var(--text2)]">
          Snapshot stok diambil sekarang. Variance dihitung relatif ke snapshot — POS tetap update stok normal.
        </p>
        <DialogFooter onCancel={onClose} label="Mulai" saving={saving} savingLabel="Membuat…" />
      </form>
    </ModalFrame>
  );
}
