// The support desk's requests, and the addresses of ticket attachments.
import { api, SERVER_ROOT } from '../../cloud/api';
import { getRecentErrors, type ErrorLogEntry } from '../../cloud/error_log';
import { OUTLET_KEY, readKey } from '../../cloud/session_keys';

export interface TicketSummary {
  id: string;
  subject: string;
  category: string;
  status: string;
  last_message_at: string;
  message_count: number;
  unread_for_merchant: boolean;
}

export interface TicketMessage {
  id: string;
  sender_type: string;
  sender_name: string | null;
  body: string;
  attachment_url: string | null;
  created_at: string;
}

export interface Ticket extends TicketSummary {
  queue_position: number | null;
  csat_score: number | null;
  messages: TicketMessage[];
}

export interface NewTicket {
  subject: string;
  category: string;
  message: string;
  attachment_url: string;
}

export interface AppContext {
  platform: 'desktop';
  app_version: string;
  screen: 'support';
  outlet_id: string;
  os: string;
  language: string;
  online: boolean;
  user_agent: string;
  recent_errors: ErrorLogEntry[];
  reported_at: string;
}

/** What a new ticket tells the desk about the running program. */
export function appContext(): AppContext {
  return {
    platform: 'desktop',
    app_version: __APP_VERSION__,
    screen: 'support',
    outlet_id: readKey(OUTLET_KEY) ?? '',
    os: navigator.platform ?? '',
    language: navigator.language ?? '',
    online: navigator.onLine,
    user_agent: (navigator.userAgent ?? '').slice(0, 160),
    recent_errors: getRecentErrors(),
    reported_at: new Date().toISOString(),
  };
}

/** An absolute web address stays as it is; any other hangs off the cloud server's root. */
export function attachmentAddress(url: string): string {
  return /^https?:/i.test(url) ? url : `${SERVER_ROOT}${url}`;
}

export async function listTickets(): Promise<TicketSummary[]> {
  const res = await api.get<{ data?: TicketSummary[] }>('/support/tickets');
  return Array.isArray(res.data?.data) ? res.data.data : [];
}

export async function getTicket(id: string): Promise<Ticket> {
  const res = await api.get<Ticket>(`/support/tickets/${encodeURIComponent(id)}`);
  return res.data;
}

export async function createTicket(ticket: NewTicket): Promise<string> {
  const res = await api.post<{ id: string }>('/support/tickets', { ...ticket, app_context: appContext() });
  return res.data.id;
}

export async function replyToTicket(id: string, body: string): Promise<void> {
  await api.post(`/support/tickets/${encodeURIComponent(id)}/messages`, { body });
}

export async function rateTicket(id: string, score: number): Promise<void> {
  await api.post(`/support/tickets/${encodeURIComponent(id)}/csat`, { score });
}

export async function uploadImage(file: File): Promise<{ url: string; filename: string }> {
  const form = new FormData();
  form.append('image', file);
  const res = await api.postForm<{ url: string; filename: string }>('/comms/uploads/image', form);
  return res.data;
}
