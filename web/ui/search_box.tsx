// A list's search field: the search icon inside, the placeholder as its accessible name.
import { Search } from 'lucide-react';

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
