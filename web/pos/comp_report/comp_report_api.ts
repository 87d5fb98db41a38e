// The complimentary report as the cloud service computes it.
import { api } from '../../cloud/api';

export interface CompReportRow {
  transaction_id: string;
  transaction_number: string;
  completed_at: string | null;
  outlet_name: string | null;
  cashier_name: string | null;
  shift_started_at: string | null;
  shift_id: string | null;
  approver_name: string | null;
  comp_marked_at: string | null;
  category: string;
  reason_note: string | null;
  subtotal: number;
  total_cogs: number;
}

export interface CompReportDay {
  date: string;
  count: number;
  total_subtotal: number;
}

export interface CompReport {
  from: string;
  to: string;
  summary: {
    count: number;
    total_subtotal: number;
    total_cogs: number;
    by_category: Record<string, number>;
    by_category_count: Record<string, number>;
  };
  by_day: CompReportDay[];
  transactions: CompReportRow[];
}

/** The most sales the service lists. */
export const LISTED_LIMIT = 500;

export async function loadCompReport(from: string, to: string): Promise<CompReport> {
  const res = await api.get<Partial<CompReport>>('/transactions/complimentary/report', { from, to });
  const d = res.data ?? {};
  const s: Partial<CompReport['summary']> = d.summary ?? {};
  return {
    from: String(d.from ?? from),
    to: String(d.to ?? to),
    summary: {
      count: Number(s.count ?? 0),
      total_subtotal: Number(s.total_subtotal ?? 0),
      total_cogs: Number(s.total_cogs ?? 0),
      by_category: s.by_category ?? {},
      by_category_count: s.by_category_count ?? {},
    },
    by_day: Array.isArray(d.by_day) ? d.by_day : [],
    transactions: Array.isArray(d.transactions) ? d.transactions : [],
  };
}
