/** A small line through the series between its lowest and highest point, with a fading area. */
export function Sparkline({
  data,
  width = 88,
  height = 28,
  stroke = '#1A6FE8',
  fill,
  strokeWidth = 1.5,
}: {
  data: readonly number[];
  width?: number;
  height?: number;
  stroke?: string;
  fill?: string;
  strokeWidth?: number;
}) {
  if (data.length === 0) return null;
  const min = Math.min(...data);
  const max = Math.max(...data);
  const range = max - min || 1;
  const pad = strokeWidth + 1;
  const x = (i: number) => (data.length === 1 ? width / 2 : pad + (i * (width - 2 * pad)) / (data.length - 1));
  const y = (v: number) => height - pad - ((v - min) / range) * (height - 2 * pad);
  const points = data.map((v, i) => `${x(i).toFixed(1)},${y(v).toFixed(1)}`);
  const id = `spark-${stroke.replace(/[^a-z0-9]/gi, '')}`;
  const last = data.length - 1;
  return (
    <svg width={width} height={height} data-testid="sparkline" aria-hidden="true">
      <defs>
        <linearGradient id={id} x1="0" x2="0" y1="0" y2="1">
          <stop offset="0%" stopColor={fill ?? stroke} stopOpacity={0.3} />
          <stop offset="100%" stopColor={fill ?? stroke} stopOpacity={0} />
        </linearGradient>
      </defs>
      <polygon
        points={`${x(0).toFixed(1)},${height} ${points.join(' ')} ${x(last).toFixed(1)},${height}`}
        fill={`url(#${id})`}
      />
      <polyline points={points.join(' ')} fill="none" stroke={stroke} strokeWidth={strokeWidth} />
      <circle cx={x(last)} cy={y(data[last])} r={2} fill={stroke} />
    </svg>
  );
}
