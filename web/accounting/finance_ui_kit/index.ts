// The presentational pieces the dashboard and the statement screens share.
export { Skeleton } from '../../ui/skeleton';
export { ChartCard } from './chart_card';
export { ChartTooltip } from './chart_tooltip';
export { HealthBreakdown, HealthGauge } from './health_gauge';
export { InsightList } from './insight_list';
export { Sparkline } from './sparkline';
export { DeltaBadge } from './delta_badge';
export { KpiCard, type KpiTone } from './kpi_card';
