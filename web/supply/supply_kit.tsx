// Pieces the supply-chain pages share: the dark outcome notice at the bottom, a paged list and
// its table body, the paging line, the filters, the row's buttons, the delete confirmation, a
// dialog's write, and how a failed write reads.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { openConfirmModal } from '../ui/confirm_modal';
import { failureText } from './documents/notice';
import { TitledDialog } from '../ui/titled_dialog';
import { CircleCheck, Download, Pencil, Plus, Trash2, TriangleAlert } from 'lucide-react';
import { formatNumber } from '../ui/money_format';

/** "Rp " and the amount in the Indonesian number form. */
export function rupiah(amount: unknown): string {
  const n = Number(amount ?? 0);
  return `Rp ${formatNumber(Number.isFinite(n) ? n : 0)}`;
}

/** A text's look in a notice or status line: a warning for errors, a check mark otherwise. */
export function OutcomeIcon({ text }: { text: string }) {
  return text.startsWith('Error') ? (
    <TriangleAlert size={16} className="shrink-0 text-amber-400" data-icon="warning" />
  ) : (
    <CircleCheck size={16} className="shrink-0 text-emerald-400" data-icon="check" />
  );
}

/** The page's outcome notice: `show` puts a text up for `ms`, a newer one replaces it. */
export function useOutcomeNotice(ms: number): { notice: ReactNode; show: (text: string) => void } {
  const [text, setText] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const show = useCallback(
    (next: string) => {
      clearTimeout(timer.current);
      setText(next);
      timer.current = setTimeout(() => setText(null), ms);
    },
    [ms],
  );
  const notice = text && (
    <div
      role="status"
      data-testid="outcome-notice"
      className="fixed bottom-6 left-1/2 z-[1100] flex -translate-x-1/2 items-center gap-2 rounded-xl bg-neutral-900 px-4 py-3 text-sm text-white shadow-lg"
    >
      <OutcomeIcon text={text} />
      <span>{text}</span>
    </div>
  );
  return { notice, show };
}

const pagerButton = 'rounded-lg border border-[var(--border-default)] px-3 py-1 text-sm disabled:opacity-40';

/** "Prev", the page's place as `label` writes it, "Next"; only when there is more than one page. */
export function Pager({
  page,
  pages,
  onPage,
  label = (p, n) => `Halaman ${p} dari ${n}`,
}: {
  page: number;
  pages: number;
  onPage(page: number): void;
  label?: (page: number, pages: number) => string;
}) {
  if (pages <= 1) return null;
  return (
    <div className="flex items-center justify-end gap-2 px-4 py-3 text-sm text-[var(--text2)]">
      <button type="button" className={pagerButton} disabled={page <= 1} onClick={() => onPage(page - 1)}>
        Prev
      </button>
      <span>{label(page, pages)}</span>
      <button type="button" className={pagerButton} disabled={page >= pages} onClick={() => onPage(page + 1)}>
        Next
      </button>
    </div>
  );
}

/** A filter's choice: its first option is "all" (the empty value). */
export function FilterSelect({
  label,
  value,
  onChange,
  all,
  options,
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  all: string;
  options: Readonly<Record<string, string>>;
}) {
  return (
    <select
      aria-label={label}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className="h-10 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm"
    >
      <option value="">{all}</option>
      {Object.entries(options).map(([id, text]) => (
        <option key={id} value={id}>
          {text}
        </option>
      ))}
    </select>
  );
}

export function IconButton({
  title,
  onClick,
  children,
  tone = 'plain',
}: {
  title: string;
  onClick(): void;
  children: ReactNode;
  tone?: 'plain' | 'danger';
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
      className={`rounded-lg p-1.5 hover:bg-[var(--surface2)] ${tone === 'danger' ? 'text-red-600' : 'text-[var(--text2)]'}`}
    >
      {children}
    </button>
  );
}

export const primaryButton =
  'inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white disabled:opacity-50';
export const secondaryButton =
  'inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm disabled:opacity-50';
export const fieldClass =
  'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm';

export interface PagedRows<T> {
  rows: T[];
  total: number;
}

export function pagesOf(total: number, perPage: number): number {
  return Math.max(1, Math.ceil(total / perPage));
}

/** A page of a list as `read` answers it, read again whenever `read` changes; an answer that
 *  comes after a newer request is dropped, and a failed read keeps what was shown. */
export function usePagedList<T>(read: () => Promise<PagedRows<T>>) {
  const [list, setList] = useState<PagedRows<T>>({ rows: [], total: 0 });
  const [loading, setLoading] = useState(true);
  const generation = useRef(0);
  const load = useCallback(async () => {
    const asked = ++generation.current;
    setLoading(true);
    try {
      const next = await read();
      if (asked === generation.current) setList(next);
    } catch {
      // Failed loads are silent.
    } finally {
      if (asked === generation.current) setLoading(false);
    }
  }, [read]);
  useEffect(() => {
    void load();
  }, [load]);
  return { ...list, loading, load };
}

/** The table's body: "Memuat..." while loading, `empty` without rows, else the rows. */
export function ListBody({
  loading,
  count,
  columns,
  empty,
  children,
}: {
  loading: boolean;
  count: number;
  columns: number;
  empty: string;
  children: ReactNode;
}) {
  const line = (text: string) => (
    <tr>
      <td colSpan={columns} className="py-10 text-center text-[var(--text2)]">
        {text}
      </td>
    </tr>
  );
  return (
    <tbody className="divide-y divide-[var(--border)]">
      {loading ? line('Memuat...') : count === 0 ? line(empty) : children}
    </tbody>
  );
}

/** A row's edit and delete buttons; they do not open the row. */
export function RowEditDelete({ onEdit, onDelete }: { onEdit(): void; onDelete(): void }) {
  return (
    <>
      <IconButton title="Edit" onClick={onEdit}>
        <Pencil size={14} />
      </IconButton>
      <IconButton title="Hapus" tone="danger" onClick={onDelete}>
        <Trash2 size={14} />
      </IconButton>
    </>
  );
}

export const confirmDelete = (title: string, message: string) =>
  openConfirmModal({ title, message, confirmText: 'Hapus', cancelText: 'Batal', tone: 'danger' });

/** A dialog's write: `onDone` hears the success text, or "Error: " and why it failed. */
export { failureText };

export function useWrite(onDone: (text: string) => void) {
  const [busy, setBusy] = useState(false);
  const run = async (write: () => Promise<unknown>, success: string) => {
    setBusy(true);
    try {
      await write();
      onDone(success);
    } catch (e) {
      onDone(failureText(e));
    } finally {
      setBusy(false);
    }
  };
  return { busy, run };
}

/** What a page does when a dialog's write ends: the notice, and on success `then`. */
export const afterWrite = (show: (text: string) => void, then: () => void) => (text: string) => {
  show(text);
  if (!text.startsWith('Error')) then();
};

/** The page's export of its rows: the notice while working and when done; a workbook that
 *  cannot be built says nothing more. */
export async function exportWithNotice(show: (text: string) => void, write: () => Promise<boolean>) {
  show('Mengekspor Excel...');
  try {
    show((await write()) ? 'Excel berhasil diekspor' : 'Error: Gagal ekspor');
  } catch {
    // The "Mengekspor Excel..." notice runs out on its own.
  }
}

/** A list page's header buttons: `extra` first, then "Ekspor Excel" (off without rows) and the
 *  add button. */
export function ListActions({
  extra,
  exportable,
  onExport,
  addLabel,
  onAdd,
}: {
  extra?: ReactNode;
  exportable: boolean;
  onExport(): void;
  addLabel: string;
  onAdd(): void;
}) {
  return (
    <div className="flex gap-2">
      {extra}
      <button type="button" className={secondaryButton} disabled={!exportable} onClick={onExport}>
        <Download size={16} /> Ekspor Excel
      </button>
      <button type="button" className={primaryButton} onClick={onAdd}>
        <Plus size={16} /> {addLabel}
      </button>
    </div>
  );
}

/** A form in its titled dialog, two columns wide, with "Batal" and its submit button below. */
export function DialogForm({
  id,
  title,
  subtitle,
  onClose,
  onSubmit,
  submitLabel = 'Simpan',
  disabled,
  children,
}: {
  id: string;
  title: string;
  subtitle?: string;
  onClose(): void;
  onSubmit(): unknown;
  submitLabel?: string;
  disabled: boolean;
  children: ReactNode;
}) {
  return (
    <TitledDialog id={id} title={title} subtitle={subtitle} onClose={onClose} size="lg">
      <form
        className="grid grid-cols-2 gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void onSubmit();
        }}
      >
        {children}
        <div className="col-span-2 flex justify-end gap-2 pt-2">
          <button type="button" className={secondaryButton} onClick={onClose}>
            Batal
          </button>
          <button type="submit" className={primaryButton} disabled={disabled}>
            {submitLabel}
          </button>
        </div>
      </form>
    </TitledDialog>
  );
}

export function NotesField({
  value,
  onChange,
  placeholder,
}: {
  value: string;
  onChange(value: string): void;
  placeholder?: string;
}) {
  return (
    <label className="col-span-2 block text-sm">
      Catatan
      <textarea
        className={fieldClass}
        rows={2}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
      />
    </label>
  );
}
