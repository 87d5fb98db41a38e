// The supply-chain exports as one-click actions: each gathers its lists from the cloud service
// and hands them to its ready workbook. The pages that offer them choose how many rows a list
// takes.
import type { ApiClient } from '../../cloud/api';
import {
  exportEquipmentXlsx,
  exportIngredientsXlsx,
  exportPurchaseOrdersXlsx,
  exportRecipesXlsx,
  exportSuppliersXlsx,
  exportSuppliesXlsx,
  exportSupplyChainXlsx,
} from './supply_exports';
import type { ExcelRecord } from './workbook';

export type SupplyExportId = 'all' | 'suppliers' | 'ingredients' | 'recipes' | 'po' | 'supplies' | 'equipment';

type Client = Pick<ApiClient, 'get'>;

/** The rows of a list answer: its `data`, or the body when it is the list itself. */
export function rowsOf(body: unknown): ExcelRecord[] {
  if (Array.isArray(body)) return body as ExcelRecord[];
  const data = (body as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as ExcelRecord[]) : [];
}

async function list(client: Client, path: string, perPage: number): Promise<ExcelRecord[]> {
  return rowsOf((await client.get(path, { per_page: perPage })).data);
}

/**
 * The maintenance logs of each item, loaded one after another, under the item's name; items
 * without logs, or whose logs fail to load, are left out. A later item of the same name
 * replaces an earlier one's logs.
 */
export async function equipmentLogsByName(
  client: Client,
  items: readonly ExcelRecord[],
): Promise<Record<string, ExcelRecord[]>> {
  const byName: Record<string, ExcelRecord[]> = {};
  for (const item of items) {
    try {
      const res = await client.get(`/equipment/${encodeURIComponent(String(item.id))}/maintenance`);
      const logs = rowsOf(res.data);
      if (logs.length > 0) byName[String(item.name)] = logs;
    } catch {
      // An item whose logs cannot be read goes out without them.
    }
  }
  return byName;
}

/** Runs one export: what its workbook answered; a failed fetch of its main list rejects. */
export async function runSupplyExport(client: Client, id: SupplyExportId, perPage: number): Promise<boolean> {
  switch (id) {
    case 'all':
      return exportSupplyChainXlsx(client);
    case 'suppliers':
      return exportSuppliersXlsx(await list(client, '/suppliers', perPage));
    case 'ingredients': {
      const [ingredients, movements] = await Promise.all([
        list(client, '/ingredients', perPage),
        list(client, '/ingredient-movements', perPage).catch(() => []),
      ]);
      return exportIngredientsXlsx(ingredients, movements);
    }
    case 'recipes':
      return exportRecipesXlsx(rowsOf((await client.get('/recipes')).data));
    case 'po':
      return exportPurchaseOrdersXlsx(await list(client, '/purchase-orders', perPage));
    case 'supplies':
      return exportSuppliesXlsx(await list(client, '/supplies', perPage));
    case 'equipment': {
      const items = await list(client, '/equipment', perPage);
      return exportEquipmentXlsx(items, await equipmentLogsByName(client, items));
    }
  }
}
