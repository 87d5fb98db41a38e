// The stock opname page against the real server: who sees which workflow and what each step
// does to the server's session, stock and books; uncounting; posting that saves first; prompts
// too short to send; a session locked under the page; the review's order and tint; the trend.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { api } from '../../cloud/api';
import type { User } from '../../cloud/entities';
import { outletIds, signIn, type SignedIn } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import { DialogHost } from '../../ui/dialog_host';
import type { OpnameDetailData } from './opname_api';
import { StockOpnamePage } from './stock_opname_page';

// A server of its own: this file moves stock and books journals.
const own = useOwnServer();
let outlets: string[] = [];
let manager: SignedIn;
const MANAGER_EMAIL = 'manager@kopisenja.test';

const call = <T,>(path: string, method?: string, body?: unknown) => own.call<T>(path, method, body);

/** As `session`, straight at the server. */
async function callAs<T>(session: SignedIn, path: string, method = 'GET', body?: unknown): Promise<T> {
  const res = await fetch(`${own.server.apiBaseUrl}${path}`, {
    method,
    headers: { Authorization: `Bearer ${session.access_token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
  return (await res.json()) as T;
}

/** The manager's stored rights on the server. */
async function managerRights(permissions: string[]): Promise<void> {
  const res = await fetch(`${own.server.apiBaseUrl}/test/users/permissions`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: MANAGER_EMAIL, permissions }),
  });
  if (!res.ok) throw new Error(`rights: ${res.status} ${await res.text()}`);
}

/** A new product of that cost with `qty` at the first outlet; answers its variant. */
async function product(name: string, cost: number, qty: number): Promise<string> {
  const p = await call<{ variants: { id: string }[] }>('/products', 'POST', { name, price: cost * 2, cost });
  const variant = p.variants[0].id;
  await call('/inventory/adjust', 'POST', { variant_id: variant, outlet_id: outlets[0], quantity: qty });
  return variant;
}

async function stockOf(variant: string): Promise<number> {
  const page = await call<{ data: { quantity: number }[] }>(`/inventory?outlet_id=${outlets[0]}&variant_id=${variant}`);
  return Number(page.data[0].quantity);
}

/** A session over the given variants at the first outlet, made by `by`. */
async function newSession(variants: string[], by: SignedIn = own.owner): Promise<{ id: string; code: string }> {
  return callAs(by, '/inventory/opname', 'POST', { outlet_id: outlets[0], scope: 'custom', variant_ids: variants });
}

const detail = (id: string) => call<OpnameDetailData>(`/inventory/opname/${id}`);

async function journalCount(): Promise<number> {
  const list = await call<{ total: number }>('/accounting/journals?source_type=stock_opname&per_page=1');
  return list.total;
}

/** The page as `session`, its user's permissions as given (a list or its JSON text). */
function renderAs(session: SignedIn, permissions?: User['permissions']) {
  const user = permissions === undefined ? session.user : { ...session.user, permissions };
  own.signInAs({ ...session, user }, outlets[0]);
  render(
    <>
      <StockOpnamePage />
      <AppToaster />
      <DialogHost />
    </>,
  );
}

async function openSession(id: string) {
  fireEvent.click(await screen.findByTestId(`session-${id}`, undefined, { timeout: 10_000 }));
  await screen.findByText('Cetak Lembar', undefined, { timeout: 10_000 });
}

/** The count field of a product's (only) variant. */
const countField = (name: string) => screen.getByLabelText(`Hitung Fisik ${name} — Default`) as HTMLInputElement;

function typeCount(label: string, value: string) {
  fireEvent.change(countField(label), { target: { value } });
}

async function confirm(text: string) {
  fireEvent.click(await screen.findByText(text));
}

/** Answers the open prompt with `text`. */
async function answerPrompt(text: string) {
  const dialog = await screen.findByRole('dialog');
  fireEvent.change(within(dialog).getByRole('textbox'), { target: { value: text } });
  fireEvent.click(within(dialog).getByText('Konfirmasi'));
}

beforeAll(async () => {
  outlets = await outletIds(own.server.apiBaseUrl, own.owner.access_token);
  manager = await signIn(own.server.apiBaseUrl, 'manager');
});

describe('who posts, submits, approves and reverses', () => {
  interface Case {
    what: string;
    who: 'owner' | 'manager';
    rights: string[]; // the manager's on the server
    shown: User['permissions'] | undefined; // as the page's stored user holds them
    button: 'Post & Jurnal' | 'Ajukan ACC';
    confirmText: string;
    status: 'posted' | 'pending_approval';
  }
  const approve = ['inventory.opname.approve'];
  const cases: Case[] = [
    {
      what: 'the approve permission as a list',
      who: 'manager',
      rights: approve,
      shown: approve,
      button: 'Post & Jurnal',
      confirmText: 'Ya, post opname',
      status: 'posted',
    },
    {
      what: 'the approve permission as JSON text',
      who: 'manager',
      rights: approve,
      shown: JSON.stringify(approve),
      button: 'Post & Jurnal',
      confirmText: 'Ya, post opname',
      status: 'posted',
    },
    {
      what: '"admin.all" as JSON text',
      who: 'owner',
      rights: [],
      shown: '["admin.all"]',
      button: 'Post & Jurnal',
      confirmText: 'Ya, post opname',
      status: 'posted',
    },
    {
      what: 'no permission',
      who: 'manager',
      rights: [],
      shown: undefined,
      button: 'Ajukan ACC',
      confirmText: 'Ya, ajukan ACC',
      status: 'pending_approval',
    },
  ];
  it.each(cases)('$what: $button gives $status', async (c) => {
    await managerRights(c.rights);
    const session = c.who === 'owner' ? own.owner : manager;
    const variant = await product(`Hak ${c.what}`, 5_000, 10);
    const { id, code } = await newSession([variant], session);
    const journals = await journalCount();
    renderAs(session, c.shown);
    await openSession(id);
    typeCount(`Hak ${c.what}`, '8');
    const post = screen.getByRole('button', { name: c.button });
    expect(
      screen.queryByRole('button', { name: c.button === 'Ajukan ACC' ? 'Post & Jurnal' : 'Ajukan ACC' }),
    ).toBeNull();
    fireEvent.click(post);
    await confirm(c.confirmText);
    if (c.status === 'posted') {
      await screen.findByText(new RegExp(`^Opname ${code} di-post · variance -Rp\\s10\\.000$`));
      // The review tab follows a posting.
      expect(screen.getByRole('tab', { name: /^Review/ }).getAttribute('aria-selected')).toBe('true');
      expect(await stockOf(variant)).toBe(8);
      expect(await journalCount()).toBe(journals + 1);
    } else {
      await screen.findByText('Opname diajukan — menunggu ACC approver');
      await screen.findByText('Menunggu persetujuan (ACC).');
      expect(countField(`Hak ${c.what}`).disabled).toBe(true);
      expect(await stockOf(variant)).toBe(10);
      expect(await journalCount()).toBe(journals);
    }
    expect((await detail(id)).session.status).toBe(c.status);
  });

  it('an approver approves a submitted count; only the reverse permission reverses it', async () => {
    await managerRights([]);
    const variant = await product('Hak ACC', 2_000, 5);
    const { id } = await newSession([variant], manager);
    await callAs(manager, `/inventory/opname/${id}/items`, 'PUT', {
      items: [{ variant_id: variant, counted_qty: 3, notes: null, variance_reason: 'hilang' }],
    });
    await callAs(manager, `/inventory/opname/${id}/post`, 'POST', {});

    // The submitter waits; the owner decides.
    renderAs(manager);
    await openSession(id);
    expect(screen.queryByRole('button', { name: 'Setujui (ACC)' })).toBeNull();
    expect(screen.getAllByText('Menunggu ACC').length).toBeGreaterThan(0);
    cleanup();
    renderAs(own.owner);
    await openSession(id);
    fireEvent.click(screen.getByRole('button', { name: 'Setujui (ACC)' }));
    await confirm('Ya, setujui (ACC)');
    await screen.findByText(/disetujui & di-post · variance/);
    expect(await stockOf(variant)).toBe(3);
    expect((await detail(id)).session.status).toBe('posted');
    // The owner holds "admin.all", so it may reverse; the manager, with approval alone, may not.
    expect(await screen.findByRole('button', { name: 'Batalkan Posting' })).toBeTruthy();
  });

  it.each([
    { what: 'with the reverse permission', rights: ['inventory.opname.reverse'], shown: true },
    { what: 'with approval alone', rights: ['inventory.opname.approve'], shown: false },
  ])('a posted session offers "Batalkan Posting" $what', async ({ rights, shown }) => {
    await managerRights(rights);
    const variant = await product(`Balik ${rights[0]}`, 1_000, 4);
    const { id } = await newSession([variant]);
    await call(`/inventory/opname/${id}/items`, 'PUT', {
      items: [{ variant_id: variant, counted_qty: 6, notes: null, variance_reason: null }],
    });
    await call(`/inventory/opname/${id}/post`, 'POST', {});
    renderAs(manager, rights);
    await openSession(id);
    const button = screen.queryByRole('button', { name: 'Batalkan Posting' });
    expect(button !== null).toBe(shown);
    if (!button) return;
    fireEvent.click(button);
    await confirm('Ya, batalkan posting');
    await answerPrompt('salah rak');
    await screen.findByText('Posting dibatalkan — stok & jurnal dikompensasi');
    expect(await stockOf(variant)).toBe(4);
    expect((await detail(id)).session.status).toBe('reversed');
  });
});

describe('counting', () => {
  it('clearing a saved count uncounts the item on the server', async () => {
    const variant = await product('Kosongkan', 1_000, 7);
    const { id } = await newSession([variant]);
    await call(`/inventory/opname/${id}/items`, 'PUT', {
      items: [{ variant_id: variant, counted_qty: 5, notes: null, variance_reason: null }],
    });
    renderAs(own.owner);
    await openSession(id);
    expect(countField('Kosongkan').value).toBe('5');
    typeCount('Kosongkan', '');
    expect(screen.getByTestId(`count-row-${variant}`).dataset.edited).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Simpan (1)' }));
    await screen.findByText('Hitungan tersimpan');
    const after = await detail(id);
    expect(after.items[0].counted_qty).toBeNull();
    expect(after.session.counted_items).toBe(0);
    // Typing 0 counts 0: a difference of minus the system quantity.
    typeCount('Kosongkan', '0');
    expect(within(screen.getByTestId(`count-row-${variant}`)).getByText('-7')).toBeTruthy();
  });

  it('posting saves the unsaved counts first, without its own toast', async () => {
    const variant = await product('Simpan Dulu', 3_000, 10);
    const { id } = await newSession([variant]);
    renderAs(own.owner);
    await openSession(id);
    typeCount('Simpan Dulu', '9');
    fireEvent.click(screen.getByRole('button', { name: 'Post & Jurnal' }));
    await confirm('Ya, post opname');
    await screen.findByText(/di-post · variance/);
    expect(screen.queryByText('Hitungan tersimpan')).toBeNull();
    const after = await detail(id);
    expect(after.session.status).toBe('posted');
    expect(after.items[0].counted_qty).toBe(9);
    expect(await stockOf(variant)).toBe(9);
  });

  it('when that save fails nothing is posted, and the locked session keeps its server state', async () => {
    const variant = await product('Terkunci', 3_000, 10);
    const { id } = await newSession([variant], manager);
    await managerRights([]);
    renderAs(own.owner);
    await openSession(id);
    typeCount('Terkunci', '4');
    // Meanwhile the counter submits it: the server now refuses edits.
    await callAs(manager, `/inventory/opname/${id}/items`, 'PUT', {
      items: [{ variant_id: variant, counted_qty: 9, notes: null, variance_reason: null }],
    });
    await callAs(manager, `/inventory/opname/${id}/post`, 'POST', {});
    fireEvent.click(screen.getByRole('button', { name: 'Post & Jurnal' }));
    await confirm('Ya, post opname');
    await screen.findByText('Sesi menunggu persetujuan (ACC); hitungan terkunci');
    const after = await detail(id);
    expect(after.session.status).toBe('pending_approval');
    expect(after.items[0].counted_qty).toBe(9);
    expect(await stockOf(variant)).toBe(10);
    // The typed count is still there to be saved later.
    expect(countField('Terkunci').value).toBe('4');
  });

  it.each([
    { button: 'Batalkan', status: 'counting', setup: 'counting' },
    { button: 'Tolak', status: 'pending_approval', setup: 'submitted' },
    { button: 'Batalkan Posting', status: 'posted', setup: 'posted' },
  ])('a two-character reason for "$button" sends nothing', async ({ button, status, setup }) => {
    await managerRights([]);
    const variant = await product(`Alasan ${button}`, 1_000, 3);
    const { id } = await newSession([variant], manager);
    if (setup !== 'counting') {
      await callAs(manager, `/inventory/opname/${id}/items`, 'PUT', {
        items: [{ variant_id: variant, counted_qty: 2, notes: null, variance_reason: null }],
      });
      await callAs(manager, `/inventory/opname/${id}/post`, 'POST', {});
      if (setup === 'posted') await call(`/inventory/opname/${id}/approve`, 'POST', {});
    }
    renderAs(own.owner);
    await openSession(id);
    const sent = vi.spyOn(api, 'post');
    try {
      fireEvent.click(screen.getByRole('button', { name: button }));
      if (button === 'Batalkan Posting') await confirm('Ya, batalkan posting');
      await answerPrompt(' ab ');
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      // Give a stray request the time to leave before looking.
      await new Promise((r) => setTimeout(r, 300));
      expect(sent).not.toHaveBeenCalled();
    } finally {
      sent.mockRestore();
    }
    expect((await detail(id)).session.status).toBe(status);
  });
});

describe('the review and the trend', () => {
  it('ranks the differences by value and tints those above 100,000', async () => {
    const big = await product('Selisih Besar', 12_000, 20);
    const edge = await product('Selisih Batas', 10_000, 20);
    const small = await product('Selisih Kecil', 500, 20);
    const { id } = await newSession([small, edge, big]);
    await call(`/inventory/opname/${id}/items`, 'PUT', {
      items: [
        { variant_id: small, counted_qty: 18, notes: null, variance_reason: null },
        { variant_id: edge, counted_qty: 10, notes: null, variance_reason: null },
        { variant_id: big, counted_qty: 10, notes: null, variance_reason: null },
      ],
    });
    renderAs(own.owner);
    await openSession(id);
    fireEvent.click(screen.getByRole('tab', { name: 'Review (3)' }));
    const rows = await screen.findAllByTestId(/^review-row-/);
    expect(rows.map((r) => r.dataset.testid)).toEqual([
      `review-row-${big}`,
      `review-row-${edge}`,
      `review-row-${small}`,
    ]);
    expect(rows.map((r) => r.dataset.tinted ?? 'no')).toEqual(['true', 'no', 'no']);
    // Before posting the total is the counted items' sum.
    expect(screen.getByText(/^-Rp\s221\.000$/)).toBeTruthy();
  });

  it('sums two posted sessions into the trend', async () => {
    // Names of this attempt's own: a retry finds the first attempt's sessions too.
    const run = crypto.randomUUID().slice(0, 6);
    const a = await product(`Tren A ${run}`, 4_000, 10);
    const b = await product(`Tren B ${run}`, 1_000, 10);
    for (const counts of [
      [
        { variant_id: a, counted_qty: 9, variance_reason: 'rusak' },
        { variant_id: b, counted_qty: 12, variance_reason: null },
      ],
      [{ variant_id: a, counted_qty: 6, variance_reason: null }],
    ]) {
      const { id } = await newSession([a, b]);
      await call(`/inventory/opname/${id}/items`, 'PUT', { items: counts.map((c) => ({ ...c, notes: null })) });
      await call(`/inventory/opname/${id}/post`, 'POST', {});
    }
    renderAs(own.owner);
    fireEvent.click(await screen.findByRole('button', { name: 'Tren Shrinkage' }));
    fireEvent.change(await screen.findByLabelText('Outlet'), { target: { value: outlets[0] } });
    const top = await screen.findByText('Produk Paling Sering Rugi (top 20)', undefined, { timeout: 10_000 });
    const table = top.closest('section') as HTMLElement;
    const row = within(table).getByText(`Tren A ${run} — Default`).closest('tr') as HTMLElement;
    // −1 × 4,000 and −3 × 4,000 over two sessions.
    expect(
      within(row)
        .getAllByRole('cell')
        .map((c) => c.textContent),
    ).toEqual([`Tren A ${run} — Default`, '-4', '2', '-Rp\u00a016.000']);
    expect(within(table).queryByText(`Tren B ${run} — Default`)).toBeNull();
    expect(screen.getByText('Tanpa alasan')).toBeTruthy();
  });
});

/** The words of a PDF page with their boxes in points, as `pdftotext -bbox` finds them. */
function pdfWords(bytes: Uint8Array): { text: string; xMin: number; yMin: number; xMax: number; yMax: number }[] {
  const dir = mkdtempSync(path.join(tmpdir(), 'count-sheet-'));
  try {
    const file = path.join(dir, 'sheet.pdf');
    writeFileSync(file, bytes);
    const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
    return [
      ...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g),
    ].map((m) => ({ text: m[5], xMin: Number(m[1]), yMin: Number(m[2]), xMax: Number(m[3]), yMax: Number(m[4]) }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const MM = 72 / 25.4;

describe('the count sheet', () => {
  it('lists every item of a filtered session, laid out on A4 as the form asks', async () => {
    const run = crypto.randomUUID().slice(0, 6);
    const names = ['Lembar Gula', 'Lembar Kopi', 'Lembar Teh'].map((n) => `${n} ${run}`);
    const variants = [];
    for (const n of names) variants.push(await product(n, 1_000, 5));
    const { id, code } = await newSession(variants);
    let saved: Blob | null = null;
    const createObjectURL = vi.fn((blob: Blob) => {
      saved = blob;
      return 'blob:count-sheet';
    });
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL, revokeObjectURL: vi.fn() }));
    try {
      renderAs(own.owner);
      await openSession(id);
      fireEvent.change(screen.getByLabelText('Cari nama atau SKU…'), { target: { value: 'Kopi' } });
      await waitFor(() => expect(screen.queryByLabelText(`Hitung Fisik ${names[0]} — Default`)).toBeNull());
      fireEvent.click(screen.getByRole('button', { name: 'Cetak Lembar' }));
      await waitFor(() => expect(saved).not.toBeNull(), { timeout: 10_000 });
    } finally {
      vi.unstubAllGlobals();
    }
    const words = pdfWords(new Uint8Array(await (saved as unknown as Blob).arrayBuffer()));
    const line = (y: number) => words.filter((w) => Math.abs(w.yMax - y) < 3);
    const at = (text: string) => {
      const w = words.find((x) => x.text === text);
      if (!w) throw new Error(`no "${text}" in ${words.map((x) => x.text).join(' ')}`);
      return w;
    };
    // The heading at (14, 16) in 14 pt, the two form lines at (14, 22) and (14, 27).
    const title = at('Lembar');
    expect(title.xMin).toBeCloseTo(14 * MM, 0);
    expect(title.yMax - title.yMin).toBeGreaterThan(12);
    expect(
      line(title.yMax)
        .map((w) => w.text)
        .join(' '),
    ).toBe(`Lembar Hitung Stock Opname — ${code}`);
    expect(at('Outlet:').xMin).toBeCloseTo(14 * MM, 0);
    expect(at('Outlet:').yMax).toBeGreaterThan(title.yMax + 4 * MM);
    expect(
      line(at('Outlet:').yMax)
        .map((w) => w.text)
        .join(' '),
    ).toMatch(/^Outlet: Kopi Senja Pusat · 3 item$/);
    expect(at('Petugas:').yMax - at('Outlet:').yMax).toBeCloseTo(5 * MM, 0);
    // The head below y 32, its columns at 14 mm from the left and 30, 16, 28 and 40 mm wide on
    // the right, each text 2 mm inside its cell.
    const head = ['Produk', 'SKU', 'Unit', 'Hitung', 'Catatan'].map((t) => {
      const w = words.find((x) => x.text === t && x.yMin > 32 * MM);
      if (!w) throw new Error(`no "${t}" in the head`);
      return w;
    });
    expect(head.every((w) => Math.abs(w.yMax - head[0].yMax) < 1)).toBe(true);
    const starts = [14, 82, 112, 128, 156].map((mm) => (mm + 2) * MM);
    head.forEach((w, i) => expect(w.xMin).toBeCloseTo(starts[i], -1));
    // Every item of the session, though the table showed one.
    for (const n of names) expect(words.some((w) => w.text === n.split(' ')[1])).toBe(true);
    const rows = words.filter((w) => w.text === run);
    expect(rows).toHaveLength(3);
    expect(rows.every((w) => w.xMin < starts[1])).toBe(true);
  });
});
