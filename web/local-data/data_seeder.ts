// Makes a device usable offline: registers it as a sync device, downloads full copies of the
// synced tables and the cashier screen's configuration, and guards the local data when another
// organisation signs in.
import { api } from '../cloud/api';
import { ORG_ID_KEY, OUTLET_KEY, readKey } from '../cloud/session_keys';
import { invoke, isDesktopHost } from '../host';
import { forgetDeviceId } from './device_id';
import { type ExactJson, stringifyExact, toClockValue } from './exact_json';
import { getClock } from './hlc';
import { LocalDb, type SqlParam, type Statement } from './local_db';
import { countRefused } from './refused_changes';
import { useSeedingStore } from './seeding_store';
import { errorText, listOf, statusOf, syncGet, syncPost } from './sync_api';
import { ACCOUNTING_TABLES, COLUMNS, type SeedTableEntry, SEED_TABLES, type SyncedTable } from './tables';
import { countUnsynced, notWaitingCondition, waitingIds } from './unsynced_rows';

const CHUNK = 200;
const TOTAL_STEPS = 17;

type Fields = Record<string, ExactJson>;

/** The organisation guard refused to wipe: local changes of the previous organisation wait. */
export class UnsentChangesError extends Error {
  constructor(readonly count: number) {
    super(
      `Masih ada ${count} perubahan yang belum terkirim ke server dari organisasi sebelumnya. ` +
        'Masuk kembali ke organisasi tersebut dan tunggu sinkronisasi selesai sebelum berganti organisasi.',
    );
    this.name = 'UnsentChangesError';
  }
}

async function deviceInfo(key: string): Promise<string | null> {
  const value = await LocalDb.scalar('SELECT value FROM device_info WHERE key = ?', [key]);
  return value === null ? null : String(value);
}

function setInfo(key: string, value: string): Statement {
  return ['INSERT OR REPLACE INTO device_info (key, value) VALUES (?, ?)', [key, value]];
}

function deleteInfo(keys: readonly string[]): Statement[] {
  return keys.map((key) => ['DELETE FROM device_info WHERE key = ?', [key]] as Statement);
}

async function hostText(cmd: string): Promise<string | null> {
  if (!isDesktopHost()) return null;
  try {
    const value = await invoke<unknown>(cmd);
    return typeof value === 'string' && value !== '' ? value : null;
  } catch {
    return null;
  }
}

/** The device id, registering this installation when it has none or the server forgot it. */
export async function registerDevice(): Promise<string> {
  const stored = await deviceInfo('device_id');
  if (stored) {
    try {
      await syncGet('/sync/status', { device_id: stored });
      return stored;
    } catch (error) {
      const status = statusOf(error);
      // Offline or a server fault: keep working with the id we have.
      if (status !== 403 && status !== 404) return stored;
      await LocalDb.batch(deleteInfo(['device_id', 'device_name', 'registered_at']));
      forgetDeviceId();
    }
  }
  const deviceName = (await hostText('get_hostname')) ?? 'desktop';
  const appVersion = (await hostText('get_app_version')) ?? '0.2.0';
  let deviceId: string;
  try {
    const res = await syncPost<{ device_id?: unknown }>('/sync/register', {
      device_name: deviceName,
      device_type: 'desktop',
      app_version: appVersion,
    });
    const id = res.data?.device_id;
    if (typeof id !== 'string' || id === '') throw new Error('Unknown');
    deviceId = id;
  } catch (error) {
    throw new Error(`Registrasi perangkat gagal: ${errorText(error, 'Unknown')}`);
  }
  await LocalDb.batch([
    setInfo('device_id', deviceId),
    setInfo('device_name', deviceName),
    setInfo('app_version', appVersion),
    setInfo('registered_at', new Date().toISOString()),
  ]);
  forgetDeviceId();
  return deviceId;
}

export async function needsSeeding(): Promise<boolean> {
  return (await deviceInfo('seeding_complete')) !== 'true';
}

export async function getLastSeededOrg(): Promise<string | null> {
  return deviceInfo('last_seeded_org');
}

export async function setLastSeededOrg(orgId: string): Promise<void> {
  await LocalDb.execute('INSERT OR REPLACE INTO device_info (key, value) VALUES (?, ?)', ['last_seeded_org', orgId]);
}

function sqlValue(value: ExactJson | undefined): SqlParam {
  if (value === undefined || value === null) return null;
  if (typeof value === 'object') return stringifyExact(value);
  return value;
}

function insertRow(table: string, columns: readonly string[], row: Fields): Statement {
  const marks = columns.map(() => '?').join(', ');
  return [
    `INSERT OR REPLACE INTO ${table} (${columns.join(', ')}) VALUES (${marks})`,
    columns.map((c) => sqlValue(row[c])),
  ];
}

async function markTableSeeded(table: SyncedTable, watermark: bigint): Promise<void> {
  await LocalDb.execute('UPDATE sync_metadata SET needs_full_sync = 0, last_pull_hlc = ? WHERE table_name = ?', [
    watermark,
    table,
  ]);
}

function asRecords(rows: ExactJson[]): Fields[] {
  return rows.filter((r): r is Fields => r !== null && typeof r === 'object' && !Array.isArray(r));
}

/** Writes one table's snapshot over the local copy. Rows whose local changes still wait to be
 *  sent are neither overwritten nor removed. Answers whether the table was marked seeded. */
export async function writeSnapshot(
  entry: SeedTableEntry,
  rows: ExactJson[] | null,
  serverHlc: bigint | null,
): Promise<boolean> {
  const { table, columns } = entry;
  // The snapshot is complete up to the server's clock at its read; anything the server changes
  // after that comes with the next pull. Without that position the pull starts from the beginning.
  const watermark = serverHlc ?? 0n;
  if (serverHlc !== null) getClock().receive(serverHlc);
  if (rows === null || rows.length === 0) {
    try {
      await LocalDb.execute(`DELETE FROM ${table} WHERE ${notWaitingCondition(table)}`);
    } catch {
      // For example rows that children still point at.
    }
    await markTableSeeded(table, watermark);
    return true;
  }

  const waiting = await waitingIds(table);
  const records = asRecords(rows);
  const writable = records.filter((r) => !waiting.has(String(r.id)));
  for (let i = 0; i < writable.length; i += CHUNK) {
    try {
      await LocalDb.batch(writable.slice(i, i + CHUNK).map((r) => insertRow(table, columns, r)));
    } catch {
      return false; // the rest of this table waits for the next full download
    }
  }

  const snapshotIds = new Set(records.map((r) => String(r.id)));
  try {
    const local = await LocalDb.query(`SELECT id FROM ${table}`);
    const stale = local.map((r) => String(r.id)).filter((id) => !snapshotIds.has(id) && !waiting.has(id));
    if (stale.length > 0)
      await LocalDb.batch(stale.map((id) => [`DELETE FROM ${table} WHERE id = ?`, [id]] as Statement));
  } catch {
    // Stale rows stay until the next full download.
  }
  await markTableSeeded(table, watermark);
  return true;
}

export async function seedTable(entry: SeedTableEntry): Promise<void> {
  let body: ExactJson;
  try {
    body = (await syncGet(`/sync/snapshot/${entry.table}`)).data;
  } catch {
    return; // skipped: stays marked for a full download
  }
  const serverHlc =
    body !== null && typeof body === 'object' && !Array.isArray(body) ? toClockValue(body.server_hlc) : null;
  await writeSnapshot(entry, listOf(body), serverHlc);
}

function flag(value: ExactJson | undefined): number {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== '' ? 1 : 0;
}

function jsonOr(value: ExactJson | undefined, fallback: string): string {
  if (value === undefined || value === null) return fallback;
  return typeof value === 'string' ? value : stringifyExact(value);
}

async function fetchList(path: string): Promise<Fields[]> {
  const res = await api.get<unknown>(path);
  return asRecords(listOf(res.data) ?? []);
}

/** Every page of a paged list: further pages while the answer's `total_pages` says so. */
async function fetchPages(path: string): Promise<Fields[]> {
  const rows: Fields[] = [];
  for (let page = 1; ; page += 1) {
    const res = await api.get<unknown>(path, { page });
    rows.push(...asRecords(listOf(res.data) ?? []));
    const pages = Number((res.data as { total_pages?: unknown } | null)?.total_pages ?? 1);
    if (!(page < pages)) return rows;
  }
}

async function cacheConfig(path: string, key: string): Promise<void> {
  const res = await api.get<unknown>(path);
  if (res.data === undefined || res.data === null || res.data === '') return;
  await LocalDb.execute('INSERT OR REPLACE INTO config_cache (key, value_json) VALUES (?, ?)', [
    key,
    JSON.stringify(res.data),
  ]);
}

async function seedOutlets(): Promise<void> {
  const outlets = await fetchList('/outlets');
  if (outlets.length === 0) return;
  await LocalDb.batch(
    outlets.map((o) =>
      insertRow('outlets', COLUMNS.outlets, {
        ...o,
        timezone: o.timezone ?? 'Asia/Jakarta',
        tax_config: jsonOr(o.tax_config, '{}'),
        operating_hours: jsonOr(o.operating_hours, '{}'),
        is_active: flag(o.is_active),
      }),
    ),
  );
  const taxes = outlets.filter((o) => o.tax_config !== undefined && o.tax_config !== null);
  if (taxes.length > 0) {
    await LocalDb.batch(
      taxes.map(
        (o) =>
          [
            'INSERT OR REPLACE INTO config_cache (key, value_json) VALUES (?, ?)',
            [`tax_${String(o.id)}`, jsonOr(o.tax_config, '{}')],
          ] as Statement,
      ),
    );
  }
}

async function seedTables(): Promise<void> {
  const rows = await fetchList('/tables');
  if (rows.length === 0) return;
  await LocalDb.batch(
    rows.map((r) =>
      insertRow('fnb_tables', COLUMNS.fnb_tables, {
        ...r,
        merged_with: jsonOr(r.merged_with, '[]'),
        qr_enabled: flag(r.qr_enabled),
        is_active: flag(r.is_active),
      }),
    ),
  );
}

async function seedPromotions(): Promise<void> {
  const rows = await fetchPages('/promotions');
  if (rows.length === 0) return;
  await LocalDb.batch(
    rows.map((r) =>
      insertRow('promotions', COLUMNS.promotions, {
        ...r,
        target_ids: jsonOr(r.target_ids, '[]'),
        bundle_variant_ids: jsonOr(r.bundle_variant_ids, '[]'),
        target_outlets: jsonOr(r.target_outlets, '[]'),
        is_stackable: flag(r.is_stackable),
        is_active: flag(r.is_active),
      }),
    ),
  );
}

async function seedOutletProducts(): Promise<void> {
  const outletId = readKey(OUTLET_KEY);
  if (!outletId) return;
  const rows = await fetchPages(`/outlets/${encodeURIComponent(outletId)}/products`);
  if (rows.length === 0) return;
  await LocalDb.batch(
    rows.map((r) =>
      insertRow('outlet_products', COLUMNS.outlet_products, { ...r, is_available: flag(r.is_available) }),
    ),
  );
}

/** The configuration the cashier screen needs; each step on its own, a failing one skipped. */
export async function seedConfigCaches(): Promise<void> {
  const steps: (() => Promise<void>)[] = [
    seedOutlets,
    seedTables,
    seedPromotions,
    () => cacheConfig('/loyalty/config', 'loyalty_config'),
    () => cacheConfig('/settings/receipt-template', 'receipt_template'),
    () => cacheConfig('/settings/payment-methods', 'payment_methods'),
    seedOutletProducts,
  ];
  for (const step of steps) {
    try {
      await step();
    } catch {
      // The cashier screen works without this piece.
    }
  }
}

let seeding = false;

/** The first full download. A call while one runs returns at once. */
export async function runSeeding(): Promise<void> {
  if (seeding) return;
  seeding = true;
  const progress = useSeedingStore.getState();
  useSeedingStore.setState({ isSeeding: true, currentStep: 0, totalSteps: TOTAL_STEPS, error: null });
  try {
    progress.setProgress('Registrasi perangkat', 1);
    await registerDevice();
    for (const [i, entry] of SEED_TABLES.entries()) {
      progress.setProgress(entry.label, i + 2);
      await seedTable(entry);
    }
    progress.setProgress('Konfigurasi', TOTAL_STEPS);
    await seedConfigCaches();
    const now = new Date().toISOString();
    await LocalDb.batch([setInfo('seeding_complete', 'true'), setInfo('last_seeded_at', now)]);
    const orgId = readKey(ORG_ID_KEY);
    if (orgId) {
      try {
        await setLastSeededOrg(orgId);
      } catch {
        // Decided again at the next start.
      }
    }
  } catch (error) {
    const text = errorText(error, 'Seeding gagal');
    useSeedingStore.setState({ error: text });
    throw error;
  } finally {
    useSeedingStore.setState({ isSeeding: false });
    seeding = false;
  }
}

const WIPED_TABLES = [
  'payments',
  'transaction_items',
  'transactions',
  'outlet_products',
  'inventory_items',
  'product_variants',
  'products',
  'categories',
  'customers',
  'shifts',
  'fnb_tables',
  'promotions',
  'config_cache',
  'outlets',
  ...ACCOUNTING_TABLES,
] as const;

/** Clears the previous organisation's business data. Refuses, wiping nothing, while any of its
 *  changes still waits to be sent: those exist nowhere else. */
export async function wipeForOrgChange(): Promise<void> {
  // Refused changes wait for their user's decision as much as unsent ones.
  const unsent = (await countUnsynced()) + (await countRefused());
  if (unsent > 0) throw new UnsentChangesError(unsent);
  for (const table of WIPED_TABLES) {
    try {
      await LocalDb.execute(`DELETE FROM ${table}`);
    } catch {
      // Go on with the rest.
    }
  }
  try {
    // Only rows the server has dealt with: anything written since the count stays.
    await LocalDb.execute('DELETE FROM sync_changelog WHERE is_synced = 1');
  } catch {
    // Purged later by the retention clean-up.
  }
  try {
    await LocalDb.execute('UPDATE sync_metadata SET needs_full_sync = 1, last_pull_hlc = 0, last_seed_page = 0');
  } catch {
    // The seeding marks each table it fills anyway.
  }
  try {
    await LocalDb.batch(
      deleteInfo([
        'seeding_complete',
        'device_id',
        'device_name',
        'registered_at',
        'last_seeded_at',
        'last_seeded_org',
      ]),
    );
  } catch {
    // Registration replaces them.
  }
  forgetDeviceId();
}

/** A full download again, on request. Rows with unsent changes survive it. */
export async function reseed(): Promise<void> {
  await LocalDb.execute("DELETE FROM device_info WHERE key = 'seeding_complete'");
  await LocalDb.execute('UPDATE sync_metadata SET needs_full_sync = 1, last_pull_hlc = 0, last_seed_page = 0');
  const cleared: [string, string | null][] = [
    ['outlet_products', null],
    ['inventory_items', notWaitingCondition('inventory_items')],
    ['product_variants', null],
    ['products', null],
    ['categories', null],
  ];
  for (const [table, condition] of cleared) {
    try {
      await LocalDb.execute(condition ? `DELETE FROM ${table} WHERE ${condition}` : `DELETE FROM ${table}`);
    } catch {
      // For example rows that others still point at; the seeding overwrites them.
    }
  }
  await runSeeding();
}
