// A pulsing placeholder where content is still loading.
export type SkeletonVariant = 'rect' | 'text' | 'circle' | 'avatar';

const DEFAULTS: Record<SkeletonVariant, { width: number | string; height: number | string }> = {
  text: { width: '100%', height: 14 },
  rect: { width: '100%', height: 20 },
  circle: { width: 32, height: 32 },
  avatar: { width: 40, height: 40 },
};

export function Skeleton({
  variant = 'rect',
  width,
  height,
  lines = 1,
}: {
  variant?: SkeletonVariant;
  width?: number | string;
  height?: number | string;
  lines?: number;
}) {
  const size = { width: width ?? DEFAULTS[variant].width, height: height ?? DEFAULTS[variant].height };
  const round = variant === 'circle' || variant === 'avatar' ? 'rounded-full' : 'rounded-md';
  const bar = <span className={`block animate-pulse bg-[var(--surface2)] ${round}`} style={size} />;
  if (variant !== 'text' || lines <= 1) return <span data-testid="skeleton">{bar}</span>;
  return (
    <span data-testid="skeleton" className="flex flex-col gap-2">
      {Array.from({ length: lines }, (_, i) => (
        <span key={i} className="block animate-pulse rounded-md bg-[var(--surface2)]" style={size} />
      ))}
    </span>
  );
}
