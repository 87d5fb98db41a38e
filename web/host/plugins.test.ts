import { afterEach, describe, expect, it } from 'vitest';
import { save } from './dialog';
import { bytesToList, readFile, writeFile } from './fs';
import { check } from './updater';

type Sent = [string, unknown];

function fakeHost(answer: (cmd: string, args: unknown) => unknown): Sent[] {
  const sent: Sent[] = [];
  window.__QUILBY__ = {
    invokeRaw: async (cmd, argsJson) => {
      const args: unknown = JSON.parse(argsJson);
      sent.push([cmd, args]);
      return JSON.stringify(answer(cmd, args) ?? null);
    },
  };
  return sent;
}

afterEach(() => {
  delete window.__QUILBY__;
});

describe('file bytes over the JSON channel', () => {
  it('sends every kind of byte buffer as a list of numbers and reads them back', async () => {
    const sent = fakeHost((cmd) => (cmd === 'plugin:fs|read_file' ? [0, 255, 10] : null));
    const bytes = new Uint8Array([0, 128, 255]);
    await writeFile('/home/k/Downloads/a.xlsx', bytes.buffer);
    await writeFile('/home/k/Downloads/b.xlsx', bytes.subarray(1));
    expect(sent[0]).toEqual([
      'plugin:fs|write_file',
      { path: '/home/k/Downloads/a.xlsx', contents: [0, 128, 255], options: {} },
    ]);
    expect((sent[1][1] as { contents: number[] }).contents).toEqual([128, 255]);
    const back = await readFile('/x');
    expect(back).toBeInstanceOf(Uint8Array);
    expect(Array.from(back)).toEqual([0, 255, 10]);
  });

  it('refuses lists that are not bytes before anything is sent', () => {
    expect(() => bytesToList([1, 256])).toThrow(RangeError);
    expect(() => bytesToList([1.5])).toThrow(RangeError);
    expect(bytesToList([0, 255])).toEqual([0, 255]);
  });
});

describe('dialog', () => {
  it('passes the options under "options" and answers null on a cancel', async () => {
    const sent = fakeHost(() => null);
    const filters = [{ name: 'CSV Files', extensions: ['csv'] }];
    expect(await save({ defaultPath: 'produk_export.csv', filters })).toBeNull();
    expect(sent).toEqual([['plugin:dialog|save', { options: { defaultPath: 'produk_export.csv', filters } }]]);
  });
});

describe('updater', () => {
  it('answers null when up to date', async () => {
    fakeHost(() => null);
    expect(await check()).toBeNull();
  });

  it('hands back the offer with the steps that download and install it', async () => {
    const sent = fakeHost((cmd) =>
      cmd === 'plugin:updater|check'
        ? { version: '0.2.7', currentVersion: '0.2.6', date: null, body: 'Perbaikan kasir' }
        : null,
    );
    const update = await check();
    expect(update?.version).toBe('0.2.7');
    expect(update?.body).toBe('Perbaikan kasir');
    await update?.downloadAndInstall();
    expect(sent.map(([cmd]) => cmd)).toEqual(['plugin:updater|check', 'plugin:updater|download_and_install']);
  });

  it('passes a refusal through as a rejection', async () => {
    window.__QUILBY__ = { invokeRaw: () => Promise.reject('updates are off: no key') };
    await expect(check()).rejects.toBe('updates are off: no key');
  });
});
