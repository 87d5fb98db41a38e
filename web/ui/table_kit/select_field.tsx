import { useId, type SelectHTMLAttributes } from 'react';
import { joinClassNames } from './join_class_names';

export interface SelectOption {
  value: string;
  label: string;
  disabled?: boolean;
  group?: string;
}

const SIZES = { sm: 'h-8 text-xs', md: 'h-10 text-sm', lg: 'h-12 text-base' } as const;

export function SelectField({
  options,
  label,
  helper,
  error,
  size = 'md',
  placeholder,
  required = false,
  className,
  ...rest
}: Omit<SelectHTMLAttributes<HTMLSelectElement>, 'size'> & {
  options: SelectOption[];
  label?: string;
  helper?: string;
  error?: string;
  size?: keyof typeof SIZES;
  placeholder?: string;
}) {
  const id = useId();
  const ungrouped = options.filter((o) => !o.group);
  const groups = [...new Set(options.filter((o) => o.group).map((o) => o.group as string))];
  const option = (o: SelectOption) => (
    <option key={o.value} value={o.value} disabled={o.disabled}>
      {o.label}
    </option>
  );
  return (
    <div className={joinClassNames('flex flex-col gap-1', className)}>
      {label && (
        <label htmlFor={id} className="text-sm font-medium text-[var(--text)]">
          {label}
          {required && <span className="ml-0.5 text-[var(--danger)]">*</span>}
        </label>
      )}
      <select
        {...rest}
        id={id}
        required={required}
        aria-invalid={error ? true : undefined}
        className={joinClassNames(
          'rounded-lg border bg-[var(--surface)] px-3 text-[var(--text)]',
          error ? 'border-[var(--danger)]' : 'border-[var(--border-default)]',
          SIZES[size],
        )}
      >
        {placeholder !== undefined && (
          <option value="" disabled hidden>
            {placeholder}
          </option>
        )}
        {ungrouped.map(option)}
        {groups.map((g) => (
          <optgroup key={g} label={g}>
            {options.filter((o) => o.group === g).map(option)}
          </optgroup>
        ))}
      </select>
      {error ? (
        <p className="text-xs text-[var(--danger)]">{error}</p>
      ) : (
        helper && <p className="text-xs text-[var(--text3)]">{helper}</p>
      )}
    </div>
  );
}
