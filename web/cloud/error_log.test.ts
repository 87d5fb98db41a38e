import { beforeEach, describe, expect, it, vi } from 'vitest';

// The log is module state; each test starts from a fresh, empty copy.
async function freshLog() {
  vi.resetModules();
  return import('./error_log');
}

describe('ErrorLog', () => {
  let log: Awaited<ReturnType<typeof freshLog>>;
  beforeEach(async () => {
    log = await freshLog();
  });

  it('keeps the last 12 and hands the last 8 to a ticket', () => {
    for (let n = 1; n <= 13; n++) log.recordError({ t: new Date().toISOString(), kind: 'js', message: `e${n}` });
    expect(log.getRecentErrors().map((e) => e.message)).toEqual(['e6', 'e7', 'e8', 'e9', 'e10', 'e11', 'e12', 'e13']);
  });

  it('cuts messages to 200 characters and addresses to 140', () => {
    log.recordError({
      t: '2025-01-01T00:00:00.000Z',
      kind: 'api',
      message: 'm'.repeat(500),
      url: `/${'u'.repeat(300)}`,
    });
    const [entry] = log.getRecentErrors();
    expect(entry.message).toHaveLength(200);
    expect(entry.url).toHaveLength(140);
  });

  it.each([
    [
      'a 401 answer',
      { response: { status: 401, data: { error: 'Token tidak ada' } }, config: { url: '/users/me' } },
      null,
    ],
    ['a cancelled request', { code: 'ERR_CANCELED', message: 'canceled', config: { url: '/x' } }, null],
    [
      'an answer with the service text',
      { message: 'Request failed', response: { status: 403, data: { error: 'Ditolak' } }, config: { url: '/a' } },
      { kind: 'api', message: 'Ditolak', url: '/a', status: 403 },
    ],
    [
      'no answer at all',
      { message: 'Network Error', code: 'ERR_NETWORK', config: { url: '/b' } },
      { kind: 'api', message: 'Network Error', url: '/b' },
    ],
    ['nothing to go on', {}, { kind: 'api', message: 'API error', url: '' }],
  ])('logs %s as expected', (_name, error, expected) => {
    log.logApiError(error);
    const entries = log.getRecentErrors();
    if (expected === null) {
      expect(entries).toEqual([]);
      return;
    }
    expect(entries).toHaveLength(1);
    expect(entries[0]).toMatchObject(expected);
    expect('status' in entries[0]).toBe('status' in expected);
  });

  it('survives an error object that throws when read', () => {
    const hostile = new Proxy(
      {},
      {
        get: () => {
          throw new Error('nope');
        },
      },
    );
    expect(() => log.logApiError(hostile)).not.toThrow();
  });

  it('installing the listeners twice records each uncaught error once', () => {
    log.installGlobalErrorHandlers();
    log.installGlobalErrorHandlers();
    window.dispatchEvent(new ErrorEvent('error', { message: 'boom' }));
    window.dispatchEvent(new ErrorEvent('error', { error: new Error('from the error object') }));
    window.dispatchEvent(new ErrorEvent('error'));
    const rejected = (reason: unknown) => Object.assign(new Event('unhandledrejection'), { reason });
    window.dispatchEvent(rejected(new Error('rejected')));
    window.dispatchEvent(rejected('plain text'));
    window.dispatchEvent(rejected(undefined));
    expect(log.getRecentErrors().map((e) => [e.kind, e.message])).toEqual([
      ['js', 'boom'],
      ['js', 'from the error object'],
      ['js', 'JS error'],
      ['promise', 'rejected'],
      ['promise', 'plain text'],
      ['promise', 'Unhandled rejection'],
    ]);
  });
});
