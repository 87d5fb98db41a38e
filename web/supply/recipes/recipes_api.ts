// The recipes' requests; /recipes and /products are organisation-wide.
import { api } from '../../cloud/api';
import { rowsOf } from '../ingredients/ingredients_api';
import type { RecipeLine } from './recipe_units';

export interface RecipeProduct {
  id: string;
  name: string;
  category_name?: string | null;
  variants?: unknown[];
}

export async function firstProducts(): Promise<RecipeProduct[]> {
  return rowsOf<RecipeProduct>((await api.get('/products', { per_page: 100 })).data);
}

export async function recipeOf(productId: string): Promise<RecipeLine[]> {
  return rowsOf<RecipeLine>((await api.get('/recipes', { product_id: productId })).data);
}

export async function everyRecipeLine(): Promise<RecipeLine[]> {
  return rowsOf<RecipeLine>((await api.get('/recipes')).data);
}

export const addRecipeLine = (body: Record<string, unknown>) => api.post('/recipes', body);
export const updateRecipeLine = (id: string, body: Record<string, unknown>) =>
  api.put(`/recipes/${encodeURIComponent(id)}`, body);
export const deleteRecipeLine = (id: string) => api.delete(`/recipes/${encodeURIComponent(id)}`);
export const setProductCost = (id: string, cost: number) => api.put(`/products/${encodeURIComponent(id)}`, { cost });
