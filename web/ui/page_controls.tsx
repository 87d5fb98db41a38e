// Pieces the back-office lists and their dialogs share: the search box, the export button and
// a dialog's footer.
import { Download, Search } from 'lucide-react';

export function SearchBox({
  value,
  placeholder,
  onChange,
  className = '',
}: {
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  className?: string;
}) {
  return (
    <label className={`relative flex items-center ${className}`}>
      <Search size={16} className="pointer-events-none absolute left-3 text-[var(--text3)]" />
      <input
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(e) => onChange(e.target.value)}
        className="h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] pl-9 pr-3 text-sm"
      />
    </label>
  );
}

/** "Batal" and the dialog's own action: its form's submit unless it has a click of its own. */
export function DialogFooter({
  onCancel,
  label,
  saving = false,
  savingLabel = '...',
  onConfirm,
  disabled = false,
}: {
  onCancel: () => void;
  label: string;
  saving?: boolean;
  savingLabel?: string;
  onConfirm?: () => void;
  disabled?: boolean;
}) {
  return (
    <div className="flex justify-end gap-2 pt-2">
      <button
        type="button"
        onClick={onCancel}
        className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
      >
        Batal
      </button>
      <button
        type={onConfirm ? 'button' : 'submit'}
        onClick={onConfirm}
        disabled={saving || disabled}
        className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50"
      >
        {saving ? savingLabel : label}
      </button>
    </div>
  );
}

export function ExportButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm"
    >
      <Download size={16} />
      Export
    </button>
  );
}
