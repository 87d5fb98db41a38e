// The gate's requests to the cloud service.
import { api } from '../../cloud/api';

export type ApprovalRequestStatus = 'pending' | 'approved' | 'rejected' | 'expired' | 'cancelled';

export interface PinApprovalRequest {
  id: string;
  status: ApprovalRequestStatus | string;
  reject_reason?: string | null;
}

export async function consumeApproved(surface: string): Promise<boolean> {
  const res = await api.post<{ approved?: boolean }>('/pin-approval/consume-approved', { surface });
  return res.data?.approved === true;
}

export async function ownerPinStatus(): Promise<boolean> {
  const res = await api.get<{ has_pin?: boolean }>('/owner-pin-status');
  return res.data?.has_pin !== false;
}

export async function verifyOwnerPin(pin: string, surface: string): Promise<void> {
  await api.post('/verify-owner-pin', { pin, surface });
}

export async function requestRemoteApproval(surface: string, actionLabel: string): Promise<string> {
  const res = await api.post<{ id?: string }>('/pin-approval/request', { surface, action_label: actionLabel });
  const id = res.data?.id;
  if (typeof id !== 'string' || !id) throw new Error('no request id');
  return id;
}

export async function readApprovalRequest(id: string): Promise<PinApprovalRequest> {
  const res = await api.get<PinApprovalRequest>(`/pin-approval/${encodeURIComponent(id)}`);
  return res.data;
}

/** The service's `error` text of a failed request, if it sent one. */
export function serverErrorText(e: unknown): string | null {
  const data = (e as { response?: { data?: unknown } } | null)?.response?.data;
  if (data && typeof data === 'object' && typeof (data as { error?: unknown }).error === 'string') {
    const text = (data as { error: string }).error;
    return text || null;
  }
  return null;
}
