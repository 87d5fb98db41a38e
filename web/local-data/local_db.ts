// The page's one general path to the local SQL store. Arguments and replies travel as JSON text
// through the exact codec, so clock values keep all 64 bits in both directions.
import { invokeJson, isDesktopHost } from '../host';
import { type ExactJson, parseExact, stringifyExact } from './exact_json';

export type SqlParam = null | boolean | number | bigint | string | object;
/** One [sql, params] pair of a batch or transaction. */
export type Statement = [string, SqlParam[]];
export type Row = Record<string, ExactJson>;

type DbCommand = 'db_init' | 'db_execute' | 'db_query' | 'db_batch' | 'db_tx';

// Decided at the first call, once: the host installs its globals before the page's script runs.
let inHost: boolean | null = null;

function desktop(): boolean {
  inHost ??= isDesktopHost();
  return inHost;
}

/** Sends one database command; outside the desktop host it answers the harmless empty result. */
export async function invokeDbCommand(command: DbCommand, args: Record<string, unknown>): Promise<ExactJson> {
  if (!desktop()) {
    if (command === 'db_query') return [];
    if (command === 'db_execute') return 0;
    return null;
  }
  // The host rejects with its plain error text; it reaches the caller unchanged.
  const reply = await invokeJson(command, stringifyExact(args));
  return parseExact(reply);
}

function firstMember(row: Row | null): ExactJson {
  if (row === null) return null;
  const keys = Object.keys(row);
  return keys.length === 0 ? null : row[keys[0]];
}

export const LocalDb = {
  get inDesktopHost(): boolean {
    return desktop();
  },

  async init(): Promise<void> {
    await invokeDbCommand('db_init', {});
  },

  async execute(sql: string, params: SqlParam[] = []): Promise<number> {
    const changed = await invokeDbCommand('db_execute', { sql, params });
    return typeof changed === 'bigint' ? Number(changed) : ((changed as number | null) ?? 0);
  },

  async query<T extends Row = Row>(sql: string, params: SqlParam[] = []): Promise<T[]> {
    const rows = await invokeDbCommand('db_query', { sql, params });
    return Array.isArray(rows) ? (rows as T[]) : [];
  },

  async queryOne<T extends Row = Row>(sql: string, params: SqlParam[] = []): Promise<T | null> {
    const rows = await LocalDb.query<T>(sql, params);
    return rows.length > 0 ? rows[0] : null;
  },

  /** Callers select exactly one column: members arrive in sorted name order. */
  async scalar(sql: string, params: SqlParam[] = []): Promise<ExactJson> {
    return firstMember(await LocalDb.queryOne(sql, params));
  },

  /** Bulk writes; all or nothing, like `tx`. */
  async batch(statements: Statement[]): Promise<void> {
    await invokeDbCommand('db_batch', { statements });
  },

  /** Writes whose atomicity is the point. */
  async tx(statements: Statement[]): Promise<void> {
    await invokeDbCommand('db_tx', { statements });
  },
};
