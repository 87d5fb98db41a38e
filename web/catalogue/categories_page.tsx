// The screen "categories": the organisation's product categories as cards, with their form and
// the delete dialog. Not behind the approval gate.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { Pencil, Plus, Tags, Trash2 } from 'lucide-react';
import { serverErrorText } from '../shared/approval/approval_api';
import { ModalFrame } from '../ui/modal_frame';
import { PageHeader } from '../ui/page_header';
import { DialogFooter } from './controls';
import { type Category, deleteCategory, listCategories, saveCategory } from './catalogue_api';

export const CATEGORY_PALETTE = [
  '#1A6FE8',
  '#20C4A0',
  '#F59E0B',
  '#EF4444',
  '#7C3AED',
  '#EC4899',
  '#F97316',
  '#14B8A6',
  '#6366F1',
  '#8B5CF6',
  '#10B981',
  '#84CC16',
  '#06B6D4',
  '#FBBF24',
  '#6B7280',
] as const;

const NO_COLOUR = '#6B7280';
const input = 'h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm';

/** The integer reading of the field ("2.7" is 2); 0 when it does not read. */
export function sortOrderOf(text: string): number {
  const n = Number.parseInt(text.trim(), 10);
  return Number.isFinite(n) ? n : 0;
}

export function CategoriesPage() {
  const [categories, setCategories] = useState<Category[]>([]);
  const [loading, setLoading] = useState(true);
  const [serial, setSerial] = useState(0);
  const [editing, setEditing] = useState<Category | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<Category | null>(null);
  const reload = () => setSerial((n) => n + 1);

  useEffect(() => {
    let live = true;
    listCategories()
      .then((list) => live && setCategories(list))
      .catch(() => undefined)
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [serial]);

  const remove = async (c: Category) => {
    try {
      await deleteCategory(c.id);
      toast.success(`"${c.name}" dihapus`);
      setDeleting(null);
      reload();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    }
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="categories">
      <PageHeader
        icon={<Tags size={20} />}
        title="Kategori"
        subtitle={`${categories.length} kategori`}
        actions={
          <button
            type="button"
            data-tour="categories-add"
            onClick={() => setEditing(null)}
            className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
          >
            <Plus size={16} />
            Tambah
          </button>
        }
      />
      <div className="p-6">
        {loading ? (
          <div className="grid grid-cols-4 gap-4">
            {Array.from({ length: 4 }, (_, i) => (
              <div
                key={i}
                data-testid="category-placeholder"
                className="h-28 animate-pulse rounded-xl bg-[var(--surface2)]"
              />
            ))}
          </div>
        ) : categories.length === 0 ? (
          <p className="py-16 text-center text-sm text-[var(--text2)]">Belum ada kategori</p>
        ) : (
          <div className="grid grid-cols-4 gap-4">
            {categories.map((c) => {
              const colour = c.color || NO_COLOUR;
              return (
                <div
                  key={c.id}
                  data-testid={`category-${c.id}`}
                  className="group relative rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
                >
                  <div
                    data-testid="category-tile"
                    className="mb-3 flex h-10 w-10 items-center justify-center rounded-lg"
                    style={{ background: `${colour}20` }}
                  >
                    <span className="h-3 w-3 rounded-full" style={{ background: colour }} />
                  </div>
                  <p className="font-semibold">{c.name}</p>
                  <p className="text-xs text-[var(--text3)]">Urutan: {c.sort_order ?? 0}</p>
                  <div className="absolute right-2 top-2 hidden gap-1 group-hover:flex group-focus-within:flex">
                    <button
                      type="button"
                      aria-label="Edit"
                      title="Edit"
                      onClick={() => setEditing(c)}
                      className="rounded-lg p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)]"
                    >
                      <Pencil size={14} />
                    </button>
                    <button
                      type="button"
                      aria-label="Hapus"
                      title="Hapus"
                      onClick={() => setDeleting(c)}
                      className="rounded-lg p-1.5 text-[var(--text2)] hover:bg-[var(--surface2)]"
                    >
                      <Trash2 size={14} />
                    </button>
                  </div>
                </div>
              );
            })}
          </div>
        )}
      </div>
      {editing !== undefined && (
        <CategoryForm
          category={editing}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            reload();
          }}
        />
      )}
      {deleting && (
        <ModalFrame
          labelledBy="category-delete-title"
          backdropTestId="category-delete-backdrop"
          onDismiss={() => setDeleting(null)}
        >
          <div className="space-y-3 p-6">
            <h2 id="category-delete-title" className="text-lg font-semibold">
              Hapus &quot;{deleting.name}&quot;?
            </h2>
            <p className="text-sm text-[var(--text2)]">
              Produk yang menggunakan kategori ini akan menjadi tanpa kategori.
            </p>
            <div className="flex justify-end gap-2">
              <button
                type="button"
                onClick={() => setDeleting(null)}
                className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
              >
                Batal
              </button>
              <button
                type="button"
                onClick={() => void remove(deleting)}
                className="rounded-lg bg-[var(--danger)] px-4 py-2 text-sm font-semibold text-white"
              >
                Hapus
              </button>
            </div>
          </div>
        </ModalFrame>
      )}
    </div>
  );
}

function CategoryForm({
  category,
  onClose,
  onSaved,
}: {
  category: Category | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [name, setName] = useState(category?.name ?? '');
  // A category without a colour starts from the first of the palette, which saving stores.
  const [colour, setColour] = useState<string>(category?.color || CATEGORY_PALETTE[0]);
  const [order, setOrder] = useState(String(category?.sort_order ?? 0));
  const [saving, setSaving] = useState(false);

  const save = async () => {
    const trimmed = name.trim();
    if (!trimmed) {
      toast.error('Nama wajib');
      return;
    }
    setSaving(true);
    try {
      await saveCategory(category?.id ?? null, { name: trimmed, color: colour, sort_order: sortOrderOf(order) });
      toast.success(category ? 'Diperbarui' : 'Ditambahkan');
      onSaved();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    } finally {
      setSaving(false);
    }
  };

  return (
    <ModalFrame labelledBy="category-form-title" backdropTestId="category-form-backdrop" onDismiss={onClose}>
      <form
        noValidate
        className="space-y-3 p-6"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <h2 id="category-form-title" className="text-lg font-semibold">
          {category ? 'Edit' : 'Tambah'} Kategori
        </h2>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Nama *
          <input className={input} value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <div className="flex flex-col gap-1 text-sm font-medium">
          Warna
          <div className="flex flex-wrap gap-2" role="radiogroup" aria-label="Warna">
            {CATEGORY_PALETTE.map((c) => (
              <button
                key={c}
                type="button"
                role="radio"
                aria-checked={colour === c}
                aria-label={c}
                onClick={() => setColour(c)}
                className={`h-7 w-7 rounded-full ${colour === c ? 'ring-2 ring-[var(--text)] ring-offset-2' : ''}`}
                style={{ background: c }}
              />
            ))}
          </div>
        </div>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Urutan
          <input className={input} type="number" min={0} value={order} onChange={(e) => setOrder(e.target.value)} />
        </label>
        <DialogFooter onCancel={onClose} label={category ? 'Simpan' : 'Tambah'} saving={saving} />
      </form>
    </ModalFrame>
  );
}
