// The accounting endpoints as the accounting screens read them: series with their defaults,
// lists and paged lists in one shape, the gross margin as a fraction. Failures reach the
// caller, but for the journal backfill, which is only a refresh.
import { api } from '../cloud/api';
import { API_BASE_URL } from '../cloud/base_url';
import { ORG_ID_KEY, readKey, TOKEN_KEY } from '../cloud/session_keys';
import type { DashboardSummary, DateRange } from './finance_metrics';

export interface LedgerAccount {
  id?: string;
  code: string;
  name: string;
  account_type: string;
  parent_code?: string | null;
  normal_balance?: 'debit' | 'credit' | string;
  description?: string | null;
  is_system?: boolean | number;
  is_active?: boolean | number;
}

export interface JournalEntryLine {
  id?: string;
  account_code: string;
  account_name?: string;
  debit: number;
  credit: number;
  description?: string | null;
}

export interface JournalEntry {
  id: string;
  entry_number: string;
  entry_date: string;
  description?: string | null;
  source_type?: string | null;
  source_id?: string | null;
  is_auto?: boolean | number;
  status: string;
  reversed_by?: string | null;
  reversal_of?: string | null;
  total_debit: number;
  total_credit: number;
  outlet_id?: string | null;
  lines?: JournalEntryLine[];
}

export interface LedgerLine {
  date: string;
  entry_number?: string | null;
  description?: string | null;
  debit: number;
  credit: number;
  balance: number;
}

export interface Paged<T> {
  data: T[];
  total: number;
  page: number;
  per_page: number;
  total_pages: number;
}

export interface RevenueTrend {
  labels: string[];
  values: number[];
}
export interface CashFlowSeries {
  labels: string[];
  cash_in: number[];
  cash_out: number[];
  net: number[];
}
export interface ExpenseBreakdown {
  categories: string[];
  amounts: number[];
  colors: string[];
}
export interface PaymentBreakdown {
  methods: string[];
  amounts: number[];
}
export interface DailyCash {
  labels: string[];
  sales: number[];
  expenses: number[];
  net: number[];
}
export interface OutletComparison {
  outlets: string[];
  revenue: number[];
  expenses: number[];
  profit: number[];
}
export interface TaxSummarySeries {
  labels: string[];
  pph_final: number[];
  ppn: number[];
  pph21: number[];
}

type Query = Record<string, unknown>;

/** Each named member as an array; anything else is an empty one. */
export function seriesOf<K extends string>(body: unknown, keys: readonly K[]): Record<K, never[]> {
  const source = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  const out = {} as Record<K, never[]>;
  for (const key of keys) out[key] = (Array.isArray(source[key]) ? source[key] : []) as never[];
  return out;
}

/** A bare number, or an object's `margin`; anything else is 0. */
export function marginOf(body: unknown): number {
  if (typeof body === 'number' && Number.isFinite(body)) return body;
  if (body !== null && typeof body === 'object') {
    const m = (body as { margin?: unknown }).margin;
    if (typeof m === 'number' && Number.isFinite(m)) return m;
  }
  return 0;
}

/** An array, or an object's `data` array; anything else is empty. */
export function listOf<T>(body: unknown): T[] {
  if (Array.isArray(body)) return body as T[];
  if (body !== null && typeof body === 'object') {
    const data = (body as { data?: unknown }).data;
    if (Array.isArray(data)) return data as T[];
  }
  return [];
}

/** The paged envelope; a bare array is one page of all its rows. */
export function pagedOf<T>(body: unknown): Paged<T> {
  if (Array.isArray(body)) {
    return { data: body as T[], total: body.length, page: 1, per_page: body.length, total_pages: 1 };
  }
  const b = (body ?? {}) as Partial<Paged<T>>;
  const data = Array.isArray(b.data) ? b.data : [];
  return {
    data,
    total: typeof b.total === 'number' ? b.total : data.length,
    page: typeof b.page === 'number' ? b.page : 1,
    per_page: typeof b.per_page === 'number' ? b.per_page : data.length,
    total_pages: typeof b.total_pages === 'number' ? b.total_pages : 1,
  };
}

const rangeQuery = (range: DateRange) => ({ start_date: range.start, end_date: range.end });
const get = async (path: string, params?: Query) => (await api.get(path, params ? { params } : undefined)).data;
const post = async (path: string, body?: unknown) => (await api.post(path, body)).data;

export const AccountingApi = {
  getDashboard: async (): Promise<DashboardSummary> => (await get('/accounting/dashboard')) as DashboardSummary,
  async backfillJournals(): Promise<void> {
    try {
      await api.post('/accounting/backfill-journals');
    } catch {
      // A refresh of the automatic journals; the reads that follow show what there is.
    }
  },
  charts: {
    revenueTrend: async (months = 6): Promise<RevenueTrend> =>
      seriesOf(await get('/accounting/charts/revenue-trend', { months }), ['labels', 'values'] as const),
    cashFlow: async (months = 6): Promise<CashFlowSeries> =>
      seriesOf(await get('/accounting/charts/cash-flow', { months }), [
        'labels',
        'cash_in',
        'cash_out',
        'net',
      ] as const),
    expenseBreakdown: async (range: DateRange): Promise<ExpenseBreakdown> =>
      seriesOf(await get('/accounting/charts/expense-breakdown', rangeQuery(range)), [
        'categories',
        'amounts',
        'colors',
      ] as const),
    paymentBreakdown: async (range: DateRange): Promise<PaymentBreakdown> =>
      seriesOf(await get('/accounting/charts/payment-breakdown', rangeQuery(range)), ['methods', 'amounts'] as const),
    margin: async (range: DateRange): Promise<number> =>
      marginOf(await get('/accounting/charts/margin', rangeQuery(range))),
    dailyCash: async (days = 30): Promise<DailyCash> =>
      seriesOf(await get('/accounting/charts/daily-cash', { days }), ['labels', 'sales', 'expenses', 'net'] as const),
    outletComparison: async (range: DateRange): Promise<OutletComparison> =>
      seriesOf(await get('/accounting/charts/outlet-comparison', rangeQuery(range)), [
        'outlets',
        'revenue',
        'expenses',
        'profit',
      ] as const),
    taxSummary: async (year: number): Promise<TaxSummarySeries> =>
      seriesOf(await get('/accounting/charts/tax-summary', { year }), ['labels', 'pph_final', 'ppn', 'pph21'] as const),
  },
  reports: {
    trialBalance: async <T = unknown>(asOf: string): Promise<T[]> =>
      listOf<T>(await get('/accounting/reports/trial-balance', { as_of_date: asOf })),
    generalLedger: async (query: Query): Promise<LedgerLine[]> =>
      listOf<LedgerLine>(await get('/accounting/reports/general-ledger', query)),
    incomeStatement: async <T = unknown>(range: DateRange): Promise<T> =>
      (await get('/accounting/reports/income-statement', rangeQuery(range))) as T,
    balanceSheet: async <T = unknown>(asOf: string): Promise<T> =>
      (await get('/accounting/reports/balance-sheet', { as_of_date: asOf })) as T,
    cashFlow: async <T = unknown>(range: DateRange): Promise<T> =>
      (await get('/accounting/reports/cash-flow', rangeQuery(range))) as T,
  },
  coa: {
    list: async (): Promise<LedgerAccount[]> => listOf<LedgerAccount>(await get('/accounting/coa')),
    create: (body: unknown) => post('/accounting/coa', body),
    update: async (code: string, body: unknown) =>
      (await api.put(`/accounting/coa/${encodeURIComponent(code)}`, body)).data,
  },
  journals: {
    list: async (query: Query = {}): Promise<Paged<JournalEntry>> =>
      pagedOf<JournalEntry>(await get('/accounting/journals', { page: 1, per_page: 20, ...query })),
    get: async (id: string): Promise<JournalEntry> =>
      (await get(`/accounting/journals/${encodeURIComponent(id)}`)) as JournalEntry,
    create: (body: unknown) => post('/accounting/journals', body),
    post: async (id: string): Promise<void> => {
      await post(`/accounting/journals/${encodeURIComponent(id)}/post`);
    },
    reverse: async (id: string): Promise<void> => {
      await post(`/accounting/journals/${encodeURIComponent(id)}/reverse`);
    },
  },
  cash: {
    list: async <T = unknown>(query: Query = {}): Promise<Paged<T>> =>
      pagedOf<T>(await get('/accounting/cash', { page: 1, per_page: 20, ...query })),
    create: (body: unknown) => post('/accounting/cash', body),
  },
  banks: {
    list: async <T = unknown>(): Promise<T[]> => listOf<T>(await get('/accounting/banks')),
    create: (body: unknown) => post('/accounting/banks', body),
  },
  reconciliations: {
    list: async <T = unknown>(): Promise<T[]> => listOf<T>(await get('/accounting/reconciliations')),
    create: (body: unknown) => post('/accounting/reconciliations', body),
  },
  fiscalPeriods: {
    list: async <T = unknown>(): Promise<T[]> => listOf<T>(await get('/accounting/fiscal-periods')),
    create: (body: unknown) => post('/accounting/fiscal-periods', body),
    close: async (id: string): Promise<void> => {
      await post(`/accounting/fiscal-periods/${encodeURIComponent(id)}/close`);
    },
  },
  budgets: {
    list: async <T = unknown>(year?: number): Promise<T[]> =>
      listOf<T>(await get('/accounting/budgets', year === undefined ? undefined : { year })),
    create: (body: unknown) => post('/accounting/budgets', body),
    delete: async (id: string): Promise<void> => {
      await api.delete(`/accounting/budgets/${encodeURIComponent(id)}`);
    },
    vsActual: async <T = unknown>(year: number, month?: number): Promise<T> =>
      (await get('/accounting/budgets/vs-actual', month === undefined ? { year } : { year, month })) as T,
  },
};

/** The reports the server makes workbooks of; no other name reaches the address. */
export const EXPORT_REPORTS = ['income-statement', 'balance-sheet', 'trial-balance', 'cash-flow'] as const;
export type ExportReport = (typeof EXPORT_REPORTS)[number];

/** The address of a report's workbook; the query is encoded, and only the four reports exist. */
export function accountingExportUrl(report: string, params: Record<string, unknown>): string {
  if (!(EXPORT_REPORTS as readonly string[]).includes(report)) throw new Error(`Laporan tidak dikenal: ${report}`);
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) query.append(key, String(value));
  const text = query.toString();
  return `${API_BASE_URL}/accounting/export/${report}${text ? `?${text}` : ''}`;
}

/** Fetches the server-made workbook and saves it as a browser download. It goes without the
 *  outlet: the workbook is the organisation's. */
export async function downloadAccountingExport(
  report: ExportReport,
  params: Record<string, unknown>,
  fileName: string,
): Promise<void> {
  const token = readKey(TOKEN_KEY) ?? '';
  const res = await fetch(accountingExportUrl(report, params), {
    headers: { Authorization: token ? `Bearer ${token}` : '', 'X-Org-ID': readKey(ORG_ID_KEY) ?? '' },
  });
  if (!res.ok) throw new Error(`Export gagal: ${res.status}`);
  const url = URL.createObjectURL(await res.blob());
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}
