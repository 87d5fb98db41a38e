import type { ReactNode } from 'react';
import { joinClassNames } from './join_class_names';

export type BadgeVariant = 'neutral' | 'info' | 'success' | 'warning' | 'danger' | 'brand';
export type BadgeAppearance = 'filled' | 'soft' | 'outline';

const TONE: Record<BadgeVariant, string> = {
  neutral: '--text2',
  info: '--accent',
  success: '--success',
  warning: '--warning',
  danger: '--danger',
  brand: '--accent',
};

export function Badge({
  variant = 'neutral',
  appearance = 'soft',
  size = 'sm',
  leading,
  children,
}: {
  variant?: BadgeVariant;
  appearance?: BadgeAppearance;
  size?: 'sm' | 'md';
  leading?: ReactNode;
  children?: ReactNode;
}) {
  const tone = `var(${TONE[variant]})`;
  const style =
    appearance === 'filled'
      ? { background: tone, color: '#fff', borderColor: tone }
      : appearance === 'outline'
        ? { color: tone, borderColor: tone }
        : { color: tone, borderColor: 'transparent', background: `color-mix(in srgb, ${tone} 14%, transparent)` };
  return (
    <span
      style={variant === 'brand' && appearance === 'filled' ? { ...style, background: 'var(--brand-gradient)' } : style}
      className={joinClassNames(
        'inline-flex items-center gap-1 rounded-full border font-medium',
        size === 'sm' ? 'px-2 py-0.5 text-xs' : 'px-2.5 py-1 text-sm',
      )}
    >
      {leading}
      {children}
    </span>
  );
}
