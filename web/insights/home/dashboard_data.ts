// What the home dashboard reads, all at once. A failed request gives an empty value: the page
// never shows an error.
import { api } from '../../cloud/api';
import type { DashboardAccess } from './dashboard_access';
import { trendIndex, type DashboardDays } from './dashboard_days';

type Row = Record<string, unknown>;

export interface BepRecord {
  today_status?: string;
  today_revenue?: number;
  bep_revenue_daily?: number;
  today_progress_pct?: number;
  mtd_revenue?: number;
  mtd_progress_pct?: number;
}

export interface Announcement {
  id?: string;
  title?: string;
  body?: string;
  creator_name?: string | null;
  published_at?: string | null;
  created_at?: string | null;
}

export interface KudosLeader {
  receiver_user_id?: string;
  receiver_name?: string;
  count?: number;
}

export interface ActivityEntry {
  id?: string;
  actor_name?: string | null;
  action?: string;
  entity_type?: string;
  created_at?: string;
}

export interface DayFigures {
  revenue: number;
  count: number;
}

export interface DashboardData {
  today: DayFigures | null;
  yesterday: DayFigures | null;
  /** Seven daily revenue sums, oldest first. */
  trend: number[] | null;
  bep: BepRecord | null;
  present: number | null;
  active: number | null;
  pendingLeave: number | null;
  announcement: Announcement | null;
  leaders: KudosLeader[];
  activity: ActivityEntry[];
}

export const EMPTY_DASHBOARD: DashboardData = {
  today: null,
  yesterday: null,
  trend: null,
  bep: null,
  present: null,
  active: null,
  pendingLeave: null,
  announcement: null,
  leaders: [],
  activity: [],
};

async function read(path: string, params: Record<string, unknown>): Promise<unknown> {
  try {
    return (await api.get(path, params)).data;
  } catch {
    return null;
  }
}

function isObject(v: unknown): v is Row {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/** The list of an answer: its `data`, else its `items`, else the answer itself. */
export function rowsOf(answer: unknown, keys: readonly string[] = ['data', 'items']): Row[] {
  if (Array.isArray(answer)) return answer.filter(isObject);
  if (!isObject(answer)) return [];
  for (const key of keys) {
    const list = answer[key];
    if (Array.isArray(list)) return list.filter(isObject);
  }
  return [];
}

/** A sale's amount: `total_amount`, else `total`, else `amount`; only a number counts. */
export function amountOf(row: Row): number {
  const v = row.total_amount ?? row.total ?? row.amount;
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

function numberOf(answer: unknown, key: string): number | null {
  const v = isObject(answer) ? answer[key] : undefined;
  return typeof v === 'number' && Number.isFinite(v) ? v : null;
}

const PAGE_SIZE = 100;

/** Every completed sale of the days, page after page, with the list's own count. */
export async function completedSales(from: string, to: string): Promise<{ rows: Row[]; count: number }> {
  const rows: Row[] = [];
  let count: number | null = null;
  for (let page = 1; ; page++) {
    const answer = await read('/transactions', { from, to, status: 'completed', page, per_page: PAGE_SIZE });
    const pageRows = rowsOf(answer);
    rows.push(...pageRows);
    count ??= numberOf(answer, 'total');
    const pages = numberOf(answer, 'total_pages');
    if (pages === null || page >= pages || pageRows.length === 0) break;
  }
  return { rows, count: count ?? rows.length };
}

function figures(sales: { rows: Row[]; count: number }): DayFigures {
  return { revenue: sales.rows.reduce((sum, r) => sum + amountOf(r), 0), count: sales.count };
}

export function trendOf(rows: readonly Row[], weekStart: string): number[] {
  const sums = [0, 0, 0, 0, 0, 0, 0];
  for (const row of rows) {
    const i = trendIndex(row.completed_at ?? row.created_at, weekStart);
    if (i !== null) sums[i] += amountOf(row);
  }
  return sums;
}

/** Distinct people present or late, a row without a status counting as present. */
export function presentCount(rows: readonly Row[]): number {
  const people = new Set<unknown>();
  for (const row of rows) {
    const status = row.status ?? 'present';
    if (status === 'present' || status === 'late') people.add(row.user_id ?? row.employee_id);
  }
  return people.size;
}

export async function loadDashboard(access: DashboardAccess, days: DashboardDays): Promise<DashboardData> {
  const { today, yesterday, weekStart } = days;
  const none = Promise.resolve(null);
  const [todaySales, yesterdaySales, week, bep, attendance, employees, leave, announcements, kudos, audit] =
    await Promise.all([
      access.sales ? completedSales(today, today) : none,
      access.sales ? completedSales(yesterday, yesterday) : none,
      access.sales ? completedSales(weekStart, today) : none,
      access.sales ? read('/cogs/bep-progress', { date: today }) : none,
      access.attendance ? read('/wfm/attendance/report', { from: today, to: today, limit: 200 }) : none,
      access.attendance ? read('/wfm/employees', { limit: 1, status: 'active' }) : none,
      access.attendance ? read('/wfm/leave/requests', { status: 'pending', limit: 1 }) : none,
      read('/comms/announcements', { limit: 1 }),
      access.sales ? none : read('/comms/kudos/leaderboard', { limit: 3, period: 'month' }),
      access.owner ? read('/wfm/audit-log', { limit: 5 }) : none,
    ]);
  return {
    today: todaySales && figures(todaySales),
    yesterday: yesterdaySales && figures(yesterdaySales),
    trend: week && trendOf(week.rows, weekStart),
    bep: isObject(bep) ? (bep as BepRecord) : null,
    present: access.attendance ? presentCount(rowsOf(attendance)) : null,
    active: numberOf(employees, 'total'),
    pendingLeave: numberOf(leave, 'total'),
    announcement: (rowsOf(announcements, ['announcements', 'data'])[0] as Announcement | undefined) ?? null,
    leaders: rowsOf(kudos, ['leaderboard']).slice(0, 3) as KudosLeader[],
    activity: rowsOf(audit, ['data', 'items']).slice(0, 5) as ActivityEntry[],
  };
}

/** (today − yesterday) / yesterday × 100, or none without a yesterday above 0. */
export function changeAgainst(today: number | null | undefined, yesterday: number | null | undefined): number | null {
  if (today === null || today === undefined || yesterday === null || yesterday === undefined) return null;
  if (yesterday <= 0) return null;
  return ((today - yesterday) / yesterday) * 100;
}
