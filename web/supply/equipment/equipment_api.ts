// The equipment page's requests; the client adds the selected outlet (none in the all-outlets view).
import { api } from '../../cloud/api';
import { rowsOf } from '../../shared/excel';
import type { EquipmentItem, MaintenanceLog, Person } from './equipment_rules';

export const EQUIPMENT_PER_PAGE = 20;

export async function listEquipment(page: number, search: string, category: string, condition: string) {
  const params: Record<string, string | number> = { page, per_page: EQUIPMENT_PER_PAGE, search };
  if (category) params.category = category;
  if (condition) params.condition = condition;
  const body = (await api.get<{ total?: number }>('/equipment', params)).data;
  return { rows: rowsOf(body) as unknown as EquipmentItem[], total: Number(body?.total ?? 0) };
}

const path = (id: string, rest = '') => `/equipment/${encodeURIComponent(id)}${rest}`;

/** An item's logs, newest first; a failure reads as none. */
export async function listLogs(id: string): Promise<MaintenanceLog[]> {
  try {
    return rowsOf((await api.get(path(id, '/maintenance'))).data) as unknown as MaintenanceLog[];
  } catch {
    return [];
  }
}

/** Everyone the organisation has, for the supervisor's choice; a failure reads as none. */
export async function listPeople(): Promise<Person[]> {
  try {
    return rowsOf((await api.get('/users')).data) as unknown as Person[];
  } catch {
    return [];
  }
}

export const saveEquipment = (id: string | null, body: Record<string, unknown>) =>
  id ? api.put(path(id), body) : api.post('/equipment', body);
export const deleteEquipment = (id: string) => api.del(path(id));
export const addLog = (id: string, body: Record<string, unknown>) => api.post(path(id, '/maintenance'), body);
export const confirmLog = (id: string, logId: string, pin: string, userId: string) =>
  api.post(path(id, `/maintenance/${encodeURIComponent(logId)}/confirm`), { pin, user_id: userId });
