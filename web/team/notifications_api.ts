// The bell's requests. Every failure is left to the caller, which mostly ignores it.
import { api } from '../cloud/api';

export interface WfmNotification {
  id: string;
  kind: string;
  title: string;
  body?: string | null;
  ref_id?: string | null;
  actionable?: boolean;
  read_at: string | null;
  created_at: string;
}

export const NOTIFICATION_LIST_LIMIT = 30;

export async function loadNotifications(): Promise<{ data: WfmNotification[]; unreadCount: number }> {
  const res = await api.get<{ data?: WfmNotification[]; unread_count?: number }>('/wfm/notifications', {
    limit: NOTIFICATION_LIST_LIMIT,
  });
  const data = Array.isArray(res.data?.data) ? res.data.data : [];
  const count = Number(res.data?.unread_count ?? 0);
  return { data, unreadCount: Number.isFinite(count) ? Math.max(0, count) : 0 };
}

export async function loadUnreadCount(): Promise<number> {
  const res = await api.get<{ unread_count?: number }>('/wfm/notifications/count');
  const count = Number(res.data?.unread_count ?? 0);
  return Number.isFinite(count) ? Math.max(0, count) : 0;
}

export async function markNotificationRead(id: string): Promise<void> {
  await api.post(`/wfm/notifications/${encodeURIComponent(id)}/read`);
}

export async function markAllNotificationsRead(): Promise<void> {
  await api.post('/wfm/notifications/read-all');
}

export interface SwapShift {
  employee_name?: string | null;
  work_date?: string | null;
  scheduled_start?: string | null;
  scheduled_end?: string | null;
  swap_requested_to?: string | null;
  swap_status?: string | null;
}

export async function loadSwapShift(shiftId: string): Promise<SwapShift> {
  const res = await api.get<SwapShift>(`/wfm/shift/schedule/${encodeURIComponent(shiftId)}`);
  return res.data ?? {};
}

export async function findEmployeeName(userId: string): Promise<string | null> {
  const res = await api.get<{ data?: { user_id?: string; user_name?: string }[] }>('/wfm/employees', { limit: 200 });
  const list = Array.isArray(res.data?.data) ? res.data.data : [];
  return list.find((e) => e.user_id === userId)?.user_name ?? null;
}

export async function decideSwap(
  shiftId: string,
  decision: 'approved' | 'rejected',
  notes: string | null,
): Promise<void> {
  await api.put(`/wfm/shift/schedule/swap/${encodeURIComponent(shiftId)}/decide`, { decision, notes });
}
