// The promotions page's requests: promotions, their usage, and the categories and products the
// editor chooses from. All organisation-wide.
import { api } from '../../cloud/api';
import { listOf, type Paged, pageOf, withSearch } from '../customers_api';
import type { Promotion } from './promotion_rules';

export const PROMOTIONS_PER_PAGE = 20;

export type ActiveFilter = 'all' | 'active' | 'inactive';

export async function listPromotions(page: number, search: string, active: ActiveFilter): Promise<Paged<Promotion>> {
  const params: Record<string, unknown> = withSearch({ page, per_page: PROMOTIONS_PER_PAGE }, search);
  if (active !== 'all') params.is_active = active === 'active' ? 'true' : 'false';
  const res = await api.get('/promotions', params);
  return pageOf<Promotion>(res.data, page);
}

export async function savePromotion(id: string | null, body: Record<string, unknown>): Promise<void> {
  if (id) await api.put(`/promotions/${encodeURIComponent(id)}`, body);
  else await api.post('/promotions', body);
}

export async function setPromotionActive(id: string, active: boolean): Promise<void> {
  await api.put(`/promotions/${encodeURIComponent(id)}`, { is_active: active });
}

export async function deletePromotion(id: string): Promise<void> {
  await api.delete(`/promotions/${encodeURIComponent(id)}`);
}

export interface PromotionUse {
  id: string;
  promotion_id: string;
  promotion_name?: string | null;
  discount_type?: string | null;
  promo_code?: string | null;
  customer_name?: string | null;
  customer_phone?: string | null;
  cashier_name?: string | null;
  transaction_number?: string | null;
  discount_applied?: number | null;
  created_at: string;
}

export async function listUsage(page: number, search: string, promotionId: string): Promise<Paged<PromotionUse>> {
  const params: Record<string, unknown> = withSearch({ page, per_page: PROMOTIONS_PER_PAGE }, search);
  if (promotionId) params.promotion_id = promotionId;
  const res = await api.get('/promotions/usage-history', params);
  return pageOf<PromotionUse>(res.data, page);
}

export interface CategoryChoice {
  id: string;
  name: string;
}

export interface ProductChoice {
  id: string;
  name: string;
  variants?: { id: string; price?: number | null }[] | null;
}

export async function listCategoryChoices(): Promise<CategoryChoice[]> {
  const res = await api.get('/categories');
  return listOf<CategoryChoice>(res.data);
}

export async function listProductChoices(): Promise<ProductChoice[]> {
  const res = await api.get('/products', { per_page: 100 });
  return listOf<ProductChoice>(res.data);
}
