import { useEffect, useState } from 'react';
import { parseQuantityText } from './cart_math';

/** A line's quantity as typed text; a readable positive value applies at once. */
export function QuantityInput({ qty, onChange }: { qty: number; onChange(qty: number): void }) {
  const [text, setText] = useState(String(qty));
  const [focused, setFocused] = useState(false);
  useEffect(() => {
    if (!focused) setText(String(qty));
  }, [qty, focused]);
  return (
    <input
      aria-label="Jumlah"
      inputMode="decimal"
      value={text}
      onFocus={(e) => {
        setFocused(true);
        e.currentTarget.select();
      }}
      onChange={(e) => {
        setText(e.target.value);
        const value = parseQuantityText(e.target.value);
        if (value !== null) onChange(value);
      }}
      onBlur={() => {
        setFocused(false);
        if (parseQuantityText(text) === null) setText(String(qty));
      }}
      className="w-12 rounded-md border border-[var(--border-default)] bg-[var(--bg)] px-1 py-0.5 text-center text-sm"
    />
  );
}
