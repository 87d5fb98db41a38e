// Keeps the local store and the cloud service in step: pushes the outbox, pulls the server's
// changes since the watermark and applies them, on a schedule while connected.
import { onConnectivityChange, useConnectivityStore } from '../cloud/connectivity';
import {
  applyRemoteChange,
  newPullRunFlags,
  type PulledChange,
  pullPageStatements,
  type PullRunFlags,
  readForeignKeys,
} from './apply_remote_change';
import { type ExactJson, stringifyExact, toClockValue } from './exact_json';
import { getClock } from './hlc';
import { LocalDb, type Row, type Statement } from './local_db';
import { errorText, syncGet, syncPost } from './sync_api';
import { type SyncConflict, useSyncStore } from './sync_store';
import { SYNCED_TABLES } from './tables';
import { countUnsynced } from './unsynced_rows';
import { listRefusedChanges, markRefused } from './refused_changes';

export const PUSH_BATCH_SIZE = 500;
export const MAX_SYNC_DEPTH = 20;
export const MAX_PUSH_RETRIES = 5;
export const SYNC_INTERVAL_MS = 30_000;
export const PUSH_DEBOUNCE_MS = 500;

/** A row of the outbox as the engine reads it. */
export interface OutboxRow extends Row {
  id: number;
  table_name: string;
  record_id: string;
  operation: string;
  change_data: ExactJson;
  hlc_timestamp: bigint;
}

export interface PushedChange {
  /** The outbox row: with the device it names the change, so a replay is known as one. */
  outbox_id: number;
  table_name: string;
  record_id: string;
  operation: string;
  change_data: string;
  crdt_clock: bigint;
  hlc_timestamp: bigint;
}

type ServerConflict = Omit<SyncConflict, 'rejectedAt'>;

let pushFailures = 0;
let loopRunning = false;
let loopTimer: ReturnType<typeof setInterval> | null = null;
let debounceTimer: ReturnType<typeof setTimeout> | null = null;
let retryTimer: ReturnType<typeof setTimeout> | null = null;
let unsubscribe: (() => void) | null = null;
// Lives for the page: the catalogue clock last published survives between pull runs.
let pullFlags: PullRunFlags = newPullRunFlags();

const connected = () => useConnectivityStore.getState().isConnected;

type StockPulledListener = () => Promise<void> | void;
const stockPulledListeners = new Set<StockPulledListener>();

/** Hears the end of a pull run that changed stock rows; the run waits for each listener. */
export function onStockPulled(listener: StockPulledListener): () => void {
  stockPulledListeners.add(listener);
  return () => stockPulledListeners.delete(listener);
}

export async function readOutbox(limit = PUSH_BATCH_SIZE): Promise<OutboxRow[]> {
  const rows = await LocalDb.query(
    'SELECT id, table_name, record_id, operation, change_data, hlc_timestamp FROM sync_changelog WHERE is_synced = 0 ORDER BY id ASC LIMIT ?',
    [limit],
  );
  return rows.map((r) => ({ ...r, hlc_timestamp: toClockValue(r.hlc_timestamp) ?? 0n }) as OutboxRow);
}

export function toPushedChange(row: OutboxRow): PushedChange {
  // The store hands JSON texts back parsed; the server is sent JSON text.
  const data = typeof row.change_data === 'string' ? row.change_data : stringifyExact(row.change_data);
  return {
    outbox_id: Number(row.id),
    table_name: row.table_name,
    record_id: row.record_id,
    operation: row.operation,
    change_data: data,
    crdt_clock: row.hlc_timestamp,
    hlc_timestamp: row.hlc_timestamp,
  };
}

const pairKey = (table: unknown, record: unknown) => `${String(table)}\u0000${String(record)}`;

/** What a push answer makes of its rows, by the first conflict naming each row's pair: sent (not
 *  named, or the server's version stands), refused (kept for the user), else left pending. */
export function settleRows(
  rows: OutboxRow[],
  conflicts: ServerConflict[],
): { sent: number[]; refused: number[]; first: Map<string, ServerConflict> } {
  const first = new Map<string, ServerConflict>();
  for (const c of conflicts) {
    const key = pairKey(c.table_name, c.record_id);
    if (!first.has(key)) first.set(key, c);
  }
  const sent: number[] = [];
  const refused: number[] = [];
  for (const row of rows) {
    const resolution = first.get(pairKey(row.table_name, row.record_id))?.resolution;
    if (resolution === undefined || resolution === 'server_wins') sent.push(Number(row.id));
    else if (resolution === 'rejected') refused.push(Number(row.id));
  }
  return { sent, refused, first };
}

/** Each conflict as listed, the first of its pair with the refused rows it stands for. */
function listedConflicts(
  rows: OutboxRow[],
  conflicts: ServerConflict[],
  { refused, first }: ReturnType<typeof settleRows>,
  at: number,
): SyncConflict[] {
  const refusedRows = rows.filter((r) => refused.includes(Number(r.id)));
  return conflicts.map((c) => {
    const key = pairKey(c.table_name, c.record_id);
    if (first.get(key) !== c || c.resolution !== 'rejected') return { ...c, rejectedAt: at };
    const outboxIds = refusedRows.filter((r) => pairKey(r.table_name, r.record_id) === key).map((r) => Number(r.id));
    return { ...c, rejectedAt: at, outboxIds };
  });
}

function conflictsOf(body: unknown): ServerConflict[] {
  const list = body !== null && typeof body === 'object' ? (body as { conflicts?: unknown }).conflicts : undefined;
  if (!Array.isArray(list)) return [];
  return list
    .filter((c): c is Record<string, ExactJson> => c !== null && typeof c === 'object')
    .map((c) => ({
      table_name: String(c.table_name ?? ''),
      record_id: String(c.record_id ?? ''),
      reason: String(c.reason ?? ''),
      resolution: String(c.resolution ?? ''),
      server_hlc: toClockValue(c.server_hlc),
    }));
}

function member(body: unknown, key: string): ExactJson | undefined {
  if (body === null || typeof body !== 'object' || Array.isArray(body)) return undefined;
  return (body as Record<string, ExactJson>)[key];
}

function receiveServerClock(body: unknown): bigint | null {
  const serverHlc = toClockValue(member(body, 'server_hlc'));
  if (serverHlc !== null) getClock().receive(serverHlc);
  return serverHlc;
}

export async function markSynced(ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  await LocalDb.execute(`UPDATE sync_changelog SET is_synced = 1 WHERE id IN (${ids.map(() => '?').join(', ')})`, ids);
}

function schedulePushRetry(): void {
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = setTimeout(
    () => {
      retryTimer = null;
      void pushChanges();
    },
    2 ** pushFailures * 1000,
  );
}

/** The device that may sync now, or null: chain too deep, offline (said so), or unregistered. */
function deviceReadyToSync(depth: number): string | null {
  if (depth >= MAX_SYNC_DEPTH) return null;
  if (!connected()) {
    useSyncStore.getState().setStatus('offline');
    return null;
  }
  return useSyncStore.getState().deviceId || null;
}

export async function pushChanges(depth = 0): Promise<void> {
  const deviceId = deviceReadyToSync(depth);
  if (!deviceId) return;
  const store = useSyncStore.getState();
  let again = false;
  try {
    store.setStatus('pushing');
    const rows = await readOutbox();
    if (rows.length === 0) {
      pushFailures = 0;
      store.setPending(0);
      store.setSynced();
      return;
    }
    const res = await syncPost('/sync/push', { device_id: deviceId, changes: rows.map(toPushedChange) });
    receiveServerClock(res.data);
    const conflicts = conflictsOf(res.data);
    const settled = settleRows(rows, conflicts);
    if (conflicts.length > 0) store.addConflicts(listedConflicts(rows, conflicts, settled, Date.now()));
    await markSynced(settled.sent);
    await markRefused(settled.refused);
    const left = await countUnsynced();
    store.setPending(left);
    if (left > 0) {
      again = true;
    } else {
      pushFailures = 0;
      store.setSynced();
    }
  } catch (error) {
    pushFailures += 1;
    const message = errorText(error, 'Push failed');
    if (pushFailures < MAX_PUSH_RETRIES) {
      store.setStatus('pending');
      schedulePushRetry();
    } else {
      store.setError(message);
    }
    return;
  }
  if (again) await pushChanges(depth + 1);
}

/** Applies one pull page in order. A change that fails is tried once more after the rest of the
 *  page (a line that came before its sale); answers the changes that failed both times. */
export async function applyPulledChanges(
  changes: PulledChange[],
  flags: PullRunFlags = pullFlags,
): Promise<PulledChange[]> {
  const failed: PulledChange[] = [];
  for (const change of changes) {
    try {
      await applyRemoteChange(change, flags);
    } catch {
      failed.push(change);
    }
  }
  const stillFailed: PulledChange[] = [];
  for (const change of failed) {
    try {
      await applyRemoteChange(change, flags);
    } catch {
      stillFailed.push(change);
    }
  }
  return stillFailed;
}

function truthy(value: ExactJson | undefined): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== 0n && value !== '';
}

function changesOf(body: unknown): PulledChange[] {
  const list = member(body, 'changes');
  if (!Array.isArray(list)) return [];
  return list.filter((c) => c !== null && typeof c === 'object' && !Array.isArray(c)) as unknown as PulledChange[];
}

async function publishPullRun(): Promise<void> {
  const store = useSyncStore.getState();
  store.setSynced();
  if (pullFlags.catalogChanged) {
    pullFlags.catalogChanged = false;
    if (pullFlags.highestCatalogClock > pullFlags.publishedCatalogClock) {
      pullFlags.publishedCatalogClock = pullFlags.highestCatalogClock;
    }
    pullFlags.highestCatalogClock = 0n;
    store.bumpCatalog();
  }
  if (pullFlags.stockChanged) {
    pullFlags.stockChanged = false;
    for (const listener of [...stockPulledListeners]) {
      try {
        await listener();
      } catch {
        // The map stays as it was until the next pull.
      }
    }
  }
}

const WATERMARK_RAISE = 'UPDATE sync_metadata SET last_pull_hlc = MAX(last_pull_hlc, ?) WHERE needs_full_sync = 0';

function requestPullPage(deviceId: string, since: bigint) {
  const page = syncGet('/sync/pull', {
    device_id: deviceId,
    since_hlc: since.toString(),
    limit: String(PUSH_BATCH_SIZE),
    tables: SYNCED_TABLES.join(','),
  });
  // Awaited later; until then a failure must not count as unhandled.
  page.catch(() => undefined);
  return page;
}

/** One page and its watermark in one transaction; when that fails, change by change as before,
 *  so a change that cannot be written is skipped and the rest of the page still lands. */
async function writePullPage(changes: PulledChange[], statements: Statement[], serverHlc: bigint | null) {
  const raise: Statement[] = serverHlc !== null ? [[WATERMARK_RAISE, [serverHlc]]] : [];
  if (changes.length > 0) {
    try {
      await LocalDb.tx([...statements, ...raise]);
      return;
    } catch {
      await applyPulledChanges(changes);
    }
  }
  if (raise.length > 0) await LocalDb.execute(raise[0][0], raise[0][1]);
}

export async function pullChanges(depth = 0): Promise<void> {
  let deviceId = deviceReadyToSync(depth);
  if (!deviceId) return;
  const store = useSyncStore.getState();
  // The page being written; the next one is fetched and prepared meanwhile.
  let writing: Promise<void> = Promise.resolve();
  try {
    store.setStatus('pulling');
    const lowest = toClockValue(
      await LocalDb.scalar('SELECT MIN(last_pull_hlc) FROM sync_metadata WHERE needs_full_sync = 0'),
    );
    let since = lowest ?? 0n;
    let page = requestPullPage(deviceId, since);
    for (let d = depth; ; d += 1) {
      const res = await page;
      const serverHlc = receiveServerClock(res.data);
      const more = truthy(member(res.data, 'has_more')) && truthy(member(res.data, 'next_hlc'));
      // The watermark this page raises is where the next one starts (no table watermarked: 0 still).
      if (lowest !== null && serverHlc !== null && serverHlc > since) since = serverHlc;
      deviceId = more ? deviceReadyToSync(d + 1) : null;
      const next = deviceId ? requestPullPage(deviceId, since) : null;
      const changes = changesOf(res.data);
      const statements = changes.length > 0 ? pullPageStatements(changes, pullFlags, await readForeignKeys()) : [];
      await writing;
      writing = writePullPage(changes, statements, serverHlc);
      // Looked at in the next round; until then a failure must not count as unhandled.
      writing.catch(() => undefined);
      if (!more || next === null) {
        await writing;
        if (!more) await publishPullRun();
        return;
      }
      page = next;
    }
  } catch {
    // A write still under way ends before the run does.
    await writing.catch(() => undefined);
    let left = 0;
    try {
      left = await countUnsynced();
    } catch {
      // Counted as none.
    }
    store.setPending(left);
  }
}

export async function purgeSyncedChangelog(): Promise<void> {
  try {
    await LocalDb.execute("DELETE FROM sync_changelog WHERE is_synced = 1 AND created_at < datetime('now', '-7 days')");
  } catch {
    // Tried again at the next run.
  }
}

export async function syncNow(): Promise<void> {
  if (!connected()) return;
  try {
    await pushChanges();
    await pullChanges();
    await purgeSyncedChangelog();
  } finally {
    // A chain cut at its depth limit leaves a running status behind.
    const { status } = useSyncStore.getState();
    if (status === 'pushing' || status === 'pulling') {
      try {
        useSyncStore.getState().setPending(await countUnsynced());
      } catch {
        // Left as it is.
      }
    }
  }
}

/** After a local write: push about half a second later, once for a burst of writes. */
export function schedulePush(): void {
  if (debounceTimer !== null) clearTimeout(debounceTimer);
  debounceTimer = setTimeout(() => {
    debounceTimer = null;
    void (async () => {
      try {
        useSyncStore.getState().setPending(await countUnsynced());
        if (connected()) await pushChanges();
      } catch {
        // The loop pushes later.
      }
    })();
  }, PUSH_DEBOUNCE_MS);
}

export function startSyncLoop(): void {
  if (loopRunning) return;
  loopRunning = true;
  void (async () => {
    try {
      const id = await LocalDb.scalar("SELECT value FROM device_info WHERE key = 'device_id'");
      useSyncStore.getState().setDeviceId(typeof id === 'string' && id !== '' ? id : null);
      useSyncStore.getState().setPending(await countUnsynced());
      await listRefusedChanges();
      if (connected()) await syncNow();
    } catch {
      // The next reconnection or tick tries again.
    }
  })();
  unsubscribe = onConnectivityChange((isConnected) => {
    if (isConnected) {
      pushFailures = 0;
      void syncNow();
    } else {
      useSyncStore.getState().setStatus('offline');
    }
  });
  loopTimer = setInterval(() => {
    if (!connected()) return;
    void (async () => {
      try {
        if ((await countUnsynced()) > 0) await pushChanges();
        await pullChanges();
      } catch {
        // The next tick tries again.
      }
    })();
  }, SYNC_INTERVAL_MS);
}

export function stopSyncLoop(): void {
  loopRunning = false;
  if (loopTimer !== null) clearInterval(loopTimer);
  if (debounceTimer !== null) clearTimeout(debounceTimer);
  // A retry after sign-out would push under no session.
  if (retryTimer !== null) clearTimeout(retryTimer);
  loopTimer = debounceTimer = retryTimer = null;
  unsubscribe?.();
  unsubscribe = null;
}
