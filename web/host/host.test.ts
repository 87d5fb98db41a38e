import { afterEach, describe, expect, it } from 'vitest';
import { invoke, invokeJson, isDesktopHost } from './host';

describe('host door', () => {
  afterEach(() => {
    delete window.__QUILBY__;
  });

  it('outside the desktop host there is no host and invoking fails clearly', async () => {
    expect(isDesktopHost()).toBe(false);
    await expect(invoke('get_app_version')).rejects.toThrow('not running inside the desktop host');
  });

  it('sends the arguments as JSON text and keeps 64-bit integers in the raw reply', async () => {
    const sent: [string, string][] = [];
    window.__QUILBY__ = {
      invokeRaw: async (cmd, argsJson) => {
        sent.push([cmd, argsJson]);
        return '[{"hlc_timestamp":118059162071777281}]';
      },
    };
    expect(isDesktopHost()).toBe(true);
    const raw = await invokeJson('db_query', '{"sql":"SELECT 1","params":[]}');
    expect(raw).toContain('118059162071777281');
    await invoke('db_query', { sql: 'SELECT ?', params: [1] });
    expect(sent[1]).toEqual(['db_query', '{"sql":"SELECT ?","params":[1]}']);
  });

  it('passes the host error text through unchanged', async () => {
    window.__QUILBY__ = { invokeRaw: () => Promise.reject('Execute: no such table: x') };
    await expect(invoke('db_execute', { sql: 'x', params: [] })).rejects.toBe('Execute: no such table: x');
  });
});
