import { forwardRef, useImperativeHandle, useRef, type ClipboardEvent, type KeyboardEvent } from 'react';

export const PIN_LENGTH = 6;

export interface PinDigitsHandle {
  focusFirst(): void;
}

/** Six one-digit fields, masked unless `masked` is false; calls onComplete as soon as all six
 *  are filled. */
export const PinDigits = forwardRef<
  PinDigitsHandle,
  {
    digits: string[];
    disabled: boolean;
    onChange: (digits: string[]) => void;
    onComplete: (pin: string) => void;
    masked?: boolean;
    /** Names the fields for assistive technology ("PIN baru", …). */
    label?: string;
  }
>(function PinDigits({ digits, disabled, onChange, onComplete, masked = true, label = 'Digit PIN' }, ref) {
  const fields = useRef<(HTMLInputElement | null)[]>([]);
  useImperativeHandle(ref, () => ({ focusFirst: () => fields.current[0]?.focus() }), []);

  const setDigit = (index: number, raw: string) => {
    const onlyDigits = raw.replace(/\D/g, '');
    if (!onlyDigits) return;
    const next = [...digits];
    next[index] = onlyDigits[onlyDigits.length - 1];
    onChange(next);
    if (index < PIN_LENGTH - 1) fields.current[index + 1]?.focus();
    else if (next.every((d) => d !== '')) onComplete(next.join(''));
  };

  const onKeyDown = (index: number, e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Backspace') {
      if (digits[index]) {
        const next = [...digits];
        next[index] = '';
        onChange(next);
      } else if (index > 0) {
        fields.current[index - 1]?.focus();
      }
      e.preventDefault();
    } else if (e.key === 'Enter') {
      if (digits.every((d) => d !== '')) onComplete(digits.join(''));
      e.preventDefault();
    }
  };

  const onPaste = (e: ClipboardEvent<HTMLInputElement>) => {
    e.preventDefault();
    const pasted = e.clipboardData.getData('text').replace(/\D/g, '').slice(0, PIN_LENGTH);
    if (!pasted) return;
    const next = Array.from({ length: PIN_LENGTH }, (_, i) => pasted[i] ?? '');
    onChange(next);
    if (pasted.length === PIN_LENGTH) onComplete(pasted);
    else fields.current[pasted.length]?.focus();
  };

  return (
    <div className={`flex justify-center gap-2 ${disabled ? 'opacity-50' : ''}`}>
      {digits.map((d, i) => (
        <input
          key={i}
          ref={(el) => {
            fields.current[i] = el;
          }}
          type={masked ? 'password' : 'text'}
          inputMode="numeric"
          autoComplete="off"
          aria-label={`${label} ${i + 1}`}
          disabled={disabled}
          value={d}
          onChange={(e) => setDigit(i, e.target.value)}
          onKeyDown={(e) => onKeyDown(i, e)}
          onPaste={onPaste}
          className="h-12 w-11 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] text-center text-xl font-bold text-[var(--text)] focus:border-[var(--accent)] focus:outline-none focus:ring-2 focus:ring-[var(--accent-light)]"
        />
      ))}
    </div>
  );
});
