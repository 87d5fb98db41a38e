// The stock transfers' requests. The list carries the selected outlet (the client adds it), and
// the server reads the direction from it.
import { api } from '../../cloud/api';
import { createdId, listOf } from '../catalogue_api';

export interface StockTransfer {
  id: string;
  code: string;
  status: string;
  from_outlet_id: string;
  from_outlet_name?: string | null;
  to_outlet_id: string;
  to_outlet_name?: string | null;
  notes?: string | null;
  total_value: number;
  created_at: string;
  approved_at?: string | null;
  dispatched_at?: string | null;
  expected_delivery?: string | null;
  received_at?: string | null;
  cancelled_at?: string | null;
}

export interface TransferItem {
  id: string;
  variant_id: string;
  product_name?: string | null;
  variant_name?: string | null;
  sku?: string | null;
  unit?: string | null;
  quantity_sent: number;
  quantity_received: number | null;
  lost_qty: number;
  unit_cost: number;
  line_value: number;
  notes?: string | null;
}

export interface TransferDetailData {
  transfer: StockTransfer;
  items: TransferItem[];
}

export interface NewTransfer {
  from_outlet_id: string;
  to_outlet_id: string;
  expected_delivery?: string;
  notes?: string;
  items: { variant_id: string; quantity_sent: number }[];
}

const path = (id: string, action = '') => `/inventory/transfers/${encodeURIComponent(id)}${action}`;

export async function listTransfers(status: string, direction: string): Promise<StockTransfer[]> {
  const params: Record<string, unknown> = { limit: 50 };
  if (status) params.status = status;
  if (direction) params.direction = direction;
  return listOf<StockTransfer>((await api.get('/inventory/transfers', params)).data);
}

export async function createTransfer(body: NewTransfer): Promise<string> {
  return createdId((await api.post('/inventory/transfers', body)).data);
}

export async function getTransfer(id: string): Promise<TransferDetailData> {
  const d = (await api.get(path(id))).data as Partial<TransferDetailData>;
  if (!d.transfer) throw new Error('no transfer in the answer');
  return { transfer: d.transfer, items: Array.isArray(d.items) ? d.items : [] };
}

export async function approveTransfer(id: string): Promise<void> {
  await api.post(path(id, '/approve'), {});
}

export async function dispatchTransfer(id: string): Promise<number> {
  const d = (await api.post(path(id, '/dispatch'), {})).data as { total_value?: unknown };
  return Number(d.total_value ?? 0);
}

export async function receiveTransfer(
  id: string,
  items: { variant_id: string; quantity_received: number }[],
): Promise<number> {
  const d = (await api.post(path(id, '/receive'), { items })).data as { loss_value?: unknown };
  return Number(d.loss_value ?? 0);
}

export async function cancelTransfer(id: string, reason: string): Promise<void> {
  await api.post(path(id, '/cancel'), { reason });
}
