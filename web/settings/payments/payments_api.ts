// The payment gateway as the cloud service relays it: the organisation's account, the
// reconciliation of a period, the payments and their refunds.
import { isAxiosError } from 'axios';
import { api } from '../../cloud/api';
import { errorText } from '../../cloud/api_errors';
import type { RefundBody } from './payment_rules';

export interface SubAccount {
  status: string;
  account_email?: string;
  business_name?: string;
  is_blocking?: boolean;
}

/** Not registered yet (the form), the account, or why it could not be read. */
export type OnboardingState =
  { kind: 'form' } | { kind: 'account'; account: SubAccount } | { kind: 'error'; message: string };

export async function loadOnboarding(): Promise<OnboardingState> {
  try {
    const res = await api.get<SubAccount>('/xendit-pos/sub-account');
    if (res.data?.status === 'NOT_ONBOARDED') return { kind: 'form' };
    return { kind: 'account', account: res.data };
  } catch (e) {
    if (isAxiosError(e)) {
      const body = e.response?.data as { status?: unknown } | undefined;
      if (e.response?.status === 404 || body?.status === 'NOT_ONBOARDED') return { kind: 'form' };
    }
    return { kind: 'error', message: errorText(e, 'Gagal memuat status onboarding') };
  }
}

/** Registers the business; answers the service's message, if it sent one. */
export async function registerSubAccount(email: string, businessName: string): Promise<string | null> {
  const res = await api.post<{ message?: unknown }>('/xendit-pos/sub-account', {
    account_email: email,
    business_name: businessName,
  });
  return typeof res.data?.message === 'string' && res.data.message ? res.data.message : null;
}

export interface ReconciliationSummary {
  gross: number;
  fee: number;
  net: number;
  paid_count: number;
  pending_count: number;
  expired_count: number;
  failed_count: number;
}

export interface MethodTotals {
  payment_method: string;
  count: number;
  gross: number;
  fee: number;
  net: number;
}

/** The service's keys, capitalised as it sends them. */
export interface DayTotals {
  Date: string;
  PaymentMethod: string;
  Count: number;
  GrossAmount: number;
  FeeAmount: number;
  NetAmount: number;
}

export interface Reconciliation {
  summary: ReconciliationSummary;
  by_method: MethodTotals[];
  by_day: DayTotals[];
}

export async function loadReconciliation(from: string, to: string): Promise<Reconciliation> {
  const res = await api.get<Partial<Reconciliation>>('/xendit-pos/reconciliation', { from, to });
  const summary = res.data?.summary;
  return {
    summary: {
      gross: summary?.gross ?? 0,
      fee: summary?.fee ?? 0,
      net: summary?.net ?? 0,
      paid_count: summary?.paid_count ?? 0,
      pending_count: summary?.pending_count ?? 0,
      expired_count: summary?.expired_count ?? 0,
      failed_count: summary?.failed_count ?? 0,
    },
    by_method: Array.isArray(res.data?.by_method) ? res.data.by_method : [],
    by_day: Array.isArray(res.data?.by_day) ? res.data.by_day : [],
  };
}

export interface GatewayPayment {
  ID: string;
  CreatedAt?: string | null;
  ExternalID?: string | null;
  PaymentMethod: string;
  Status: string;
  Amount: number;
  AmountNetToWarung: number;
}

export async function listGatewayPayments(): Promise<GatewayPayment[]> {
  const res = await api.get<{ payments?: GatewayPayment[] }>('/xendit-pos/payments');
  return Array.isArray(res.data?.payments) ? res.data.payments : [];
}

export async function refundPayment(id: string, body: RefundBody): Promise<void> {
  await api.post(`/xendit-pos/payments/${encodeURIComponent(id)}/refund`, body);
}

/** The service's reason; without one, a refusal is the owner's rule. */
export function refundErrorText(e: unknown): string {
  const fallback =
    isAxiosError(e) && e.response?.status === 403
      ? 'Hanya Owner yang dapat melakukan refund'
      : 'Gagal melakukan refund';
  return errorText(e, fallback);
}
