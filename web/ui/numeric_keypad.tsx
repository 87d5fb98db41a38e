import { Delete } from 'lucide-react';

export type KeypadKey = '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9' | '000' | '0' | 'backspace';

const KEYS: KeypadKey[] = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '000', '0', 'backspace'];

/** The value after one key press. */
export function applyKeypadKey(value: string, key: KeypadKey): string {
  if (key === 'backspace') return value.slice(0, -1);
  // "000" is how cashiers type thousands quickly; it must not be eaten by the zero strip.
  if (key === '000') return value + '000';
  return (value + key).replace(/^0+/, '') || '0';
}

export function NumericKeypad({ value, onChange }: { value: string; onChange: (next: string) => void }) {
  return (
    <div className="grid grid-cols-3 gap-2">
      {KEYS.map((key) => (
        <button
          key={key}
          type="button"
          aria-label={key === 'backspace' ? 'Hapus' : key}
          onClick={() => onChange(applyKeypadKey(value, key))}
          className="flex h-12 items-center justify-center rounded-lg border border-[var(--border-default)] bg-[var(--surface)] text-lg font-semibold text-[var(--text)] hover:bg-[var(--surface2)] active:scale-95"
        >
          {key === 'backspace' ? <Delete size={20} /> : key}
        </button>
      ))}
    </div>
  );
}
