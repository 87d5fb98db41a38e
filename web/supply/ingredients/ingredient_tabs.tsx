// The raw-materials page's history and categories tabs.
import { Pencil, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { TitledDialog } from '../../ui/titled_dialog';
import { notify, useWrite } from '../documents/notice';
import { deleteCategory, type IngredientCategory, type IngredientMovement, saveCategory } from './ingredients_api';
import { movementTime, movementType, signedQuantity } from './ingredient_rules';

const dash = (v: string | null | undefined) => (v ? v : '-');

export function HistoryTab({ movements }: { movements: IngredientMovement[] }) {
  if (movements.length === 0) return <p className="py-16 text-center text-[var(--text2)]">Belum ada riwayat</p>;
  return (
    <table className="w-full text-sm">
      <thead className="text-left text-xs text-[var(--text2)]">
        <tr>
          {['Waktu', 'Bahan', 'Tipe', 'Qty', 'Batch', 'Catatan', 'Oleh'].map((h) => (
            <th key={h} className="px-2 py-2">
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {movements.map((m) => {
          const t = movementType(m.movement_type);
          return (
            <tr key={m.id} data-testid={`movement-${m.id}`} className="border-t border-[var(--border)]">
              <td className="px-2 py-2 text-xs">{movementTime(m.created_at)}</td>
              <td className="px-2 py-2">{dash(m.ingredient_name)}</td>
              <td className="px-2 py-2">
                <span className={`rounded-full px-2 py-0.5 text-xs font-semibold ${t.look}`}>{t.label}</span>
              </td>
              <td className="px-2 py-2">{signedQuantity(m.quantity, m.ingredient_unit ?? m.unit)}</td>
              <td className="px-2 py-2">{dash(m.batch_number)}</td>
              <td className="px-2 py-2">{dash(m.notes)}</td>
              <td className="px-2 py-2">{dash(m.created_by_name)}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

export function CategoryDialog({
  editing,
  onClose,
  onSaved,
}: {
  editing: IngredientCategory | null;
  onClose(): void;
  onSaved(): void;
}) {
  const [name, setName] = useState(editing?.name ?? '');
  const [color, setColor] = useState(editing?.color || '#6B7280');
  const [busy, write] = useWrite();
  const submit = () =>
    write(async () => {
      await saveCategory(editing?.id ?? null, { name: name.trim(), color });
      return 'Kategori disimpan';
    }, onSaved);
  return (
    <TitledDialog id="ingredient-category" title={`${editing ? 'Edit' : 'Tambah'} Kategori`} onClose={onClose}>
      <div className="space-y-3">
        <label className="block text-sm">
          Nama *
          <input
            className="w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
        </label>
        <label className="block text-sm">
          Warna
          <input type="color" className="block h-9 w-16" value={color} onChange={(e) => setColor(e.target.value)} />
        </label>
        <div className="flex justify-end">
          <button
            type="button"
            disabled={!name.trim() || busy}
            onClick={() => void submit()}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            Simpan
          </button>
        </div>
      </div>
    </TitledDialog>
  );
}

export function CategoriesTab({
  categories,
  onEdit,
  onChanged,
}: {
  categories: IngredientCategory[];
  onEdit(c: IngredientCategory): void;
  onChanged(): void;
}) {
  if (categories.length === 0) return <p className="py-16 text-center text-[var(--text2)]">Belum ada kategori</p>;
  return (
    <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
      {categories.map((c) => (
        <div
          key={c.id}
          data-testid={`category-${c.id}`}
          className="flex items-center gap-3 rounded-xl border border-[var(--border)] p-3"
        >
          <span className="h-3 w-3 rounded-full" style={{ background: c.color || '#6B7280' }} />
          <div className="flex-1">
            <p className="font-semibold">{c.name}</p>
            <p className="text-xs text-[var(--text2)]">{`${c.ingredient_count ?? 0} bahan baku`}</p>
          </div>
          <button type="button" aria-label={`Edit ${c.name}`} onClick={() => onEdit(c)} className="rounded p-1">
            <Pencil size={14} />
          </button>
          <button
            type="button"
            aria-label={`Hapus ${c.name}`}
            onClick={() =>
              void deleteCategory(c.id)
                .then(() => {
                  notify('Kategori dihapus');
                  onChanged();
                })
                .catch(() => undefined)
            }
            className="rounded p-1 text-red-600"
          >
            <Trash2 size={14} />
          </button>
        </div>
      ))}
    </div>
  );
}
