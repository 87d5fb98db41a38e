// The support page against the real server and its simulated desk: the context a new ticket
// carries, the assistant's answer and the queue, a poll answer for a ticket no longer open, the
// one rating, attachments, and the screenshot's checks in the page and at the server.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { api, SERVER_ROOT } from '../../cloud/api';
import { until } from '../../test/helpers';
import { useOwnServer } from '../../test/own_server';
import { AppToaster } from '../../ui/app_toaster';
import { SupportPage, TICKET_POLL_MS } from './support_page';
import type { Ticket } from './support_api';

const own = useOwnServer();

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]);

async function desk<T>(path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${own.server.apiBaseUrl}/test/support/tickets/${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`desk ${path}: ${res.status} ${await res.text()}`);
  return (await res.json()) as T;
}

const ticketBy = (fields: Record<string, unknown>) =>
  own.call<Ticket>('/support/tickets', 'POST', {
    subject: 'Printer tidak terdeteksi',
    category: 'bug',
    message: 'Printer struk tidak muncul di daftar port',
    ...fields,
  });

function showPage() {
  own.signInAs(own.owner);
  render(
    <>
      <SupportPage />
      <AppToaster />
    </>,
  );
}

const row = (id: string) => screen.findByText((_, el) => el?.getAttribute('data-ticket-row') === id);
const openTicket = async (id: string) => {
  fireEvent.click(await row(id));
  return (await waitFor(() => {
    const view = document.querySelector<HTMLElement>(`[data-ticket="${id}"]`);
    if (!view) throw new Error(`ticket ${id} not shown`);
    return view;
  })) as HTMLElement;
};

async function newTicketDialog() {
  fireEvent.click(await screen.findByRole('button', { name: /Buat Tiket/ }));
  return screen.findByRole('dialog', { name: 'Buat Tiket Kendala' });
}

function fillTicket(dialog: HTMLElement, subject: string, category: string, story: string) {
  fireEvent.change(within(dialog).getByLabelText('Judul singkat'), { target: { value: subject } });
  fireEvent.change(within(dialog).getByLabelText('Kategori'), { target: { value: category } });
  fireEvent.change(within(dialog).getByLabelText('Ceritakan kendalanya'), { target: { value: story } });
}

const choose = (dialog: HTMLElement, file: File) =>
  fireEvent.change(within(dialog).getByTestId('screenshot-input'), { target: { files: [file] } });

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the support page', () => {
  it('sends the last failed requests with a new ticket, and the assistant answers and queues it', async () => {
    own.signInAs(own.owner);
    for (const n of [1, 2, 3]) await api.get(`/support/tickets/tidak-ada-${n}`).catch(() => undefined);
    showPage();
    const dialog = await newTicketDialog();
    fillTicket(dialog, '  Data penjualan hilang  ', 'data_loss', 'Transaksi kemarin sore tidak muncul');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Kirim Tiket' }));
    await screen.findByText('Tiket terkirim — tim & AI CS kami segera membantu.');

    const view = await waitFor(() => {
      const v = document.querySelector<HTMLElement>('[data-ticket]');
      if (!v) throw new Error('the new ticket did not open');
      return v;
    });
    expect(within(view).getByText('Data penjualan hilang')).toBeTruthy();
    expect(within(view).getByText('AI CS Quilby')).toBeTruthy();
    expect(view.querySelector('[data-escalated]')?.textContent).toBe(
      'Tiket Anda sudah diteruskan ke tim Quilby. Posisi antrian Anda saat ini #1. Kami akan membalas secepatnya di tiket ini.',
    );

    const kept = await desk<{ app_context: Record<string, unknown> }>(view.dataset.ticket!);
    const context = kept.app_context;
    expect(context).toMatchObject({ platform: 'desktop', app_version: '0.2.6', screen: 'support', outlet_id: '' });
    const errors = context.recent_errors as { kind: string; url: string; status: number; message: string }[];
    expect(errors.slice(-3)).toEqual(
      [1, 2, 3].map((n) =>
        expect.objectContaining({
          kind: 'api',
          url: `/support/tickets/tidak-ada-${n}`,
          status: 404,
          message: 'Tiket tidak ditemukan',
        }),
      ),
    );
  });

  it('tells an escalated ticket without a place in the queue without one', async () => {
    const t = await ticketBy({ subject: 'Diteruskan staf' });
    await desk(`${t.id}/reply`, { body: 'Kami teruskan ke tim teknis', sender_name: 'Sari', status: 'escalated' });
    showPage();
    const view = await openTicket(t.id);
    expect(view.querySelector('[data-escalated]')?.textContent).toBe(
      'Tiket Anda sudah diteruskan ke tim Quilby. Kami akan membalas secepatnya di tiket ini.',
    );
    expect(within(view).getByText('Sari')).toBeTruthy();
  });

  it('drops a poll answer for a ticket that is no longer open', async () => {
    const a = await ticketBy({ subject: 'Tiket pertama' });
    const b = await ticketBy({ subject: 'Tiket kedua' });
    // The network holds back the reads of the first ticket until the test lets them go.
    const held: (() => Promise<void>)[] = [];
    const open = XMLHttpRequest.prototype.open;
    const send = XMLHttpRequest.prototype.send;
    vi.spyOn(XMLHttpRequest.prototype, 'open').mockImplementation(function (
      this: XMLHttpRequest & { heldUrl?: string },
      method: string,
      url: string | URL,
    ) {
      this.heldUrl = String(url);
      return open.call(this, method, url, true);
    });
    let holding = false;
    vi.spyOn(XMLHttpRequest.prototype, 'send').mockImplementation(function (
      this: XMLHttpRequest & { heldUrl?: string },
      body?: Document | XMLHttpRequestBodyInit | null,
    ) {
      if (!holding || !this.heldUrl?.includes(a.id)) return send.call(this, body);
      held.push(
        () =>
          new Promise<void>((resolve) => {
            this.addEventListener('loadend', () => resolve());
            send.call(this, body);
          }),
      );
    });
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    showPage();
    await openTicket(a.id);
    holding = true;
    await desk(`${a.id}/reply`, { body: 'Jawaban yang datang terlambat' });
    act(() => vi.advanceTimersByTime(TICKET_POLL_MS));
    await until(() => held.length === 1, 'the poll of the first ticket');
    const second = await openTicket(b.id);
    expect(within(second).getByText('Tiket kedua')).toBeTruthy();

    // Let the late answer arrive, and the page take it in.
    await Promise.all(held.map((go) => go()));
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(document.querySelector('[data-ticket]')?.getAttribute('data-ticket')).toBe(b.id);
    expect(screen.queryByText('Jawaban yang datang terlambat')).toBeNull();
  });

  it('shows a resolved ticket its rating instead of the reply field, once', async () => {
    const open = await ticketBy({ subject: 'Masih berjalan' });
    const done = await ticketBy({ subject: 'Sudah beres' });
    await desk(`${done.id}/reply`, { body: 'Sudah kami perbaiki', status: 'resolved' });
    showPage();

    const running = await openTicket(open.id);
    const field = within(running).getByPlaceholderText('Tulis balasan…');
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.change(field, { target: { value: '   ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await new Promise((r) => setTimeout(r, 200));
    expect((await own.call<Ticket>(`/support/tickets/${open.id}`)).messages).toHaveLength(2);
    fireEvent.change(field, { target: { value: 'Sudah dicoba, tetap gagal' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await within(running).findByText('Sudah dicoba, tetap gagal');
    expect((field as HTMLInputElement).value).toBe('');

    const view = await openTicket(done.id);
    expect(within(view).queryByPlaceholderText('Tulis balasan…')).toBeNull();
    expect(within(view).getByText('Seberapa puas Anda dengan penyelesaian ini?')).toBeTruthy();
    fireEvent.click(within(view).getByRole('button', { name: '4 bintang' }));
    await screen.findByText('Terima kasih atas penilaiannya!');
    await waitFor(() => expect(view.querySelector('[data-csat-score]')?.getAttribute('data-csat-score')).toBe('4'));
    expect(within(view).queryByText('Seberapa puas Anda dengan penyelesaian ini?')).toBeNull();
    expect((await own.call<Ticket>(`/support/tickets/${done.id}`)).csat_score).toBe(4);
  });

  it('keeps an absolute attachment address and puts ours under the server root', async () => {
    const absolute = 'https://cdn.example.test/layar.png';
    const t = await ticketBy({ subject: 'Dengan lampiran', attachment_url: absolute });
    const ours = await ticketBy({ subject: 'Lampiran kami', attachment_url: '/api/v1/comms/media/x.png' });
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    showPage();
    const view = await openTicket(t.id);
    const link = view.querySelector<HTMLAnchorElement>('[data-attachment-link] a')!;
    expect(link.getAttribute('href')).toBe(absolute);
    fireEvent.click(link);
    await waitFor(() => expect(opened).toHaveBeenCalledWith(absolute, '_blank', 'noopener,noreferrer'));
    const second = await openTicket(ours.id);
    expect(second.querySelector('[data-attachment-link] a')?.getAttribute('href')).toBe(
      `${SERVER_ROOT}/api/v1/comms/media/x.png`,
    );
  });

  it('checks the screenshot: over 5 MB in the page, its bytes at the server, 11 MB refused there', async () => {
    showPage();
    const dialog = await newTicketDialog();
    choose(dialog, new File([new Uint8Array(6 * 1024 * 1024)], 'besar.png', { type: 'image/png' }));
    await screen.findByText('Ukuran maksimal 5MB');
    choose(dialog, new File(['bukan gambar'], 'catatan.png', { type: 'image/png' }));
    await screen.findByText('Gagal mengunggah gambar');
    expect(dialog.querySelector('[data-attachment]')).toBeNull();

    choose(dialog, new File([PNG], 'layar-kasir.png', { type: 'image/png' }));
    const attached = await waitFor(() => {
      const a = dialog.querySelector<HTMLElement>('[data-attachment]');
      if (!a) throw new Error('no attachment yet');
      return a;
    });
    expect(within(attached).getByText('layar-kasir.png')).toBeTruthy();
    fillTicket(dialog, 'Struk terpotong', 'bug', 'Struk 58 mm terpotong di kanan');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Kirim Tiket' }));
    const view = await waitFor(() => {
      const v = document.querySelector<HTMLElement>('[data-ticket]');
      if (!v) throw new Error('the new ticket did not open');
      return v;
    });
    const sent = (await own.call<Ticket>(`/support/tickets/${view.dataset.ticket}`)).messages[0];
    expect(sent.attachment_url).toMatch(/^\/api\/v1\/comms\/media\/[0-9a-f]{32}\.png$/);
    const served = await fetch(`${SERVER_ROOT}${sent.attachment_url}`);
    expect(served.headers.get('content-type')).toBe('image/png');
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(PNG);

    // Straight at the server, past the page's check.
    const form = new FormData();
    form.append('image', new Blob([new Uint8Array(11 * 1024 * 1024)], { type: 'image/png' }), 'sebelas.png');
    const big = await fetch(`${own.server.apiBaseUrl}/comms/uploads/image`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${own.owner.access_token}` },
      body: form,
    }).then(
      (r) => r.status,
      () => 'no answer',
    );
    expect(big).toBe(413);
  });
});
