// The import page's one request: POST /import/{kind}.
import { api } from '../../cloud/api';
import type { ImportKind } from './import_fields';
import type { ImportResultRow } from './mapping';

export interface ImportResult {
  dry_run: boolean;
  created: number;
  updated: number;
  skipped: number;
  errors: number;
  results: ImportResultRow[];
}

export async function runImport(
  kind: ImportKind,
  rows: Record<string, string>[],
  dryRun: boolean,
  outletId: string,
): Promise<ImportResult> {
  const body: Record<string, unknown> = { dry_run: dryRun, rows };
  if (outletId) body.outlet_id = outletId;
  return (await api.post(`/import/${kind}`, body)).data as ImportResult;
}
