// The purchase documents: both WhatsApp texts to the letter, the supplier's number as WhatsApp
// takes it, the printed pages (text stays text, received quantities coloured), the PDF as a
// reader finds it on the page, and the PDF's way to a file.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeFakeHost } from '../../test/fake_host';
import type { PurchaseOrder, StoreIdentity } from '../purchase-orders/po_types';
import { buildOrderMessage, buildReceiptMessage, normalisePhone } from './messages';
import { printGoodsReceipt, printPurchaseOrder, receivedColour } from './order_documents';
import { purchaseOrderPdfBytes, savePurchaseOrderPdf } from './order_pdf';

const STORE: StoreIdentity = {
  store_name: 'Kopi Senja',
  store_address: 'Jl. Braga No. 12, Bandung',
  store_phone: '022-4201234',
};

function order(extra: Partial<PurchaseOrder> = {}): PurchaseOrder {
  return {
    id: 'po-1',
    po_number: 'PO-KSP-20290301-001',
    supplier_name: 'CV Sumber Pangan',
    status: 'ordered',
    order_date: '2029-03-01',
    expected_date: '2029-03-04',
    created_by_name: 'Maya Manager',
    notes: 'Kirim pagi',
    subtotal: 96000,
    tax_amount: 0,
    discount_amount: 0,
    total: 96000,
    items: [
      {
        id: 'a',
        ingredient_name: 'Tepung Terigu',
        quantity: 2,
        unit: 'kg',
        unit_cost: 12000,
        total: 24000,
        received_qty: 1.5,
      },
      {
        id: 'b',
        ingredient_name: 'Telur',
        quantity: 3,
        unit: 'lusin',
        unit_cost: 24000,
        total: 72000,
        received_qty: 3,
      },
    ],
    ...extra,
  };
}

describe('the order message', () => {
  it('reads line for line, with one blank line before the notes', () => {
    expect(buildOrderMessage(order(), STORE)).toBe(
      [
        'Yth. *CV Sumber Pangan*,',
        'Bersama ini kami kirimkan Purchase Order dari *Kopi Senja*:',
        '📋 *PURCHASE ORDER*',
        'No. PO: PO-KSP-20290301-001',
        'Tanggal: 2029-03-01',
        'Diharapkan: 2029-03-04',
        '*Detail Pesanan:*',
        '  1. Tepung Terigu — 2 kg × Rp 12.000 = *Rp 24.000*',
        '  2. Telur — 3 lusin × Rp 24.000 = *Rp 72.000*',
        '*Total: Rp 96.000*',
        '',
        '📝 Catatan: Kirim pagi',
        'Mohon konfirmasi ketersediaan barang dan estimasi pengiriman.',
        'Terima kasih atas kerjasamanya.',
        'Hormat kami,',
        '*Kopi Senja*',
        '📞 022-4201234',
      ].join('\n'),
    );
  });

  it('has no blank line without notes, and no date or phone lines it lacks', () => {
    const text = buildOrderMessage(order({ notes: null, expected_date: null }), { store_name: '' });
    expect(text).not.toContain('\n\n');
    expect(text).not.toContain('Diharapkan');
    expect(text).not.toContain('📞');
    expect(text).toContain('dari *Quilby*:');
    expect(text.endsWith('Hormat kami,\n*Quilby*')).toBe(true);
  });
});

describe('the receiving message', () => {
  it('takes the quantities just typed, else what each line has received, on the received day', () => {
    const text = buildReceiptMessage(
      order({ received_date: '2029-03-02' }),
      [{ item_id: 'a', received_qty: '0.5' }],
      STORE,
      new Date('2029-03-09T10:00:00Z'),
    );
    expect(text).toBe(
      [
        'Yth. *CV Sumber Pangan*,',
        'Kami informasikan bahwa barang untuk Purchase Order berikut telah kami terima:',
        '✅ *BUKTI TERIMA BARANG*',
        'No. PO: PO-KSP-20290301-001',
        'Tanggal Terima: 02 Maret 2029',
        '*Barang Diterima:*',
        '  1. Tepung Terigu — Diterima: *0.5 kg* (dipesan: 2)',
        '  2. Telur — Diterima: *3 lusin* (dipesan: 3)',
        '*Total PO: Rp 96.000*',
        'Terima kasih atas pengiriman yang tepat waktu.',
        'Hormat kami,',
        '*Kopi Senja*',
      ].join('\n'),
    );
  });

  it('falls back to today when the order has no received date', () => {
    const text = buildReceiptMessage(order({ received_date: null }), null, STORE, new Date('2029-12-31T20:00:00Z'));
    expect(text).toContain('Tanggal Terima: 31 Desember 2029');
    expect(text).toContain('Diterima: *1.5 kg* (dipesan: 2)');
  });
});

describe("the supplier's WhatsApp number", () => {
  it.each([
    ['0812-3456-7890', '6281234567890'],
    ['+62 812 3456 7890', '6281234567890'],
    ['(022) 420 1234', '62224201234'],
    ['6281234567890', '6281234567890'],
    ['', ''],
    [null, ''],
    ['tidak ada', ''],
  ])('%s becomes %s', (phone, want) => {
    expect(normalisePhone(phone)).toBe(want);
  });
});

describe('the printed documents', () => {
  afterEach(() => document.getElementById('print-overlay')?.remove());

  const overlay = async () => {
    await vi.waitFor(() => expect(document.querySelector('#print-overlay [data-document]')).not.toBeNull());
    return document.getElementById('print-overlay')!;
  };

  it('prints names as typed, never as markup, and names "Quilby" for a store without a name', async () => {
    const bad = order({
      supplier_name: '<img src=x onerror=alert(1)>',
      notes: '<script>alert(1)</script>',
      items: [{ id: 'x', ingredient_name: '<b>x</b>', quantity: 1, unit: 'kg', unit_cost: 5, total: 5 }],
    });
    printPurchaseOrder(bad, { store_name: '' });
    const layer = await overlay();
    expect(layer.textContent).toContain('<b>x</b>');
    expect(layer.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(layer.querySelector('img, script')).toBeNull();
    expect([...layer.querySelectorAll('b')].some((b) => b.textContent === 'x')).toBe(false);
    expect(layer.textContent).toContain('Quilby');
    expect(layer.textContent).toContain('Dokumen ini dibuat otomatis oleh Quilby — ');
    for (const text of ['PURCHASE ORDER', 'Dibuat oleh', 'Disetujui oleh', 'Supplier', 'Dipesan']) {
      expect(layer.textContent).toContain(text);
    }
  });

  it('shows one overlay at a time and removes it on "✕ Tutup"', async () => {
    printPurchaseOrder(order(), STORE);
    await overlay();
    printGoodsReceipt(order({ status: 'received' }), STORE);
    const layer = await overlay();
    expect(document.querySelectorAll('#print-overlay')).toHaveLength(1);
    expect(layer.textContent).toContain('BUKTI TERIMA BARANG');
    const close = [...layer.querySelectorAll('button')].find((b) => b.textContent === '✕ Tutup')!;
    close.click();
    await vi.waitFor(() => expect(document.getElementById('print-overlay')).toBeNull());
  });

  it('colours a received quantity green once it reaches the ordered one, else orange', async () => {
    expect(receivedColour(3, 3)).toBe('#16a34a');
    expect(receivedColour(2, 3)).toBe('#ea580c');
    printGoodsReceipt(order({ received_date: '2029-03-02' }), STORE);
    const layer = await overlay();
    const colours = [...layer.querySelectorAll<HTMLElement>('[data-received]')].map((b) => b.style.color);
    expect(colours).toEqual(['rgb(234, 88, 12)', 'rgb(22, 163, 74)']);
    expect(layer.textContent).toContain('Tanggal: 2029-03-02');
  });
});

interface Word {
  text: string;
  x: number;
  y: number;
  xMax: number;
}

/** The words of a PDF with their boxes in millimetres, as pdftotext reads them. */
function wordsOf(bytes: Uint8Array): { pages: number; words: Word[] } {
  const dir = mkdtempSync(path.join(tmpdir(), 'po-pdf-'));
  try {
    const file = path.join(dir, 'po.pdf');
    writeFileSync(file, bytes);
    const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
    const mm = (pt: string) => (Number(pt) * 25.4) / 72;
    const words = [
      ...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g),
    ].map((m) => ({
      text: m[4]
        .replace(/&lt;/g, '<')
        .replace(/&gt;/g, '>')
        .replace(/&quot;/g, '"')
        .replace(/&amp;/g, '&'),
      x: mm(m[1]),
      y: mm(m[2]),
      xMax: mm(m[3]),
    }));
    return { pages: (html.match(/<page /g) ?? []).length, words };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** Within a millimetre and a half: a word's box includes its letters' side bearings. */
const near = (mm: number) => (value: number) => Math.abs(value - mm) < 1.5;

describe('the order PDF', () => {
  it('lays the order out on an A4 page where the reader finds it', async () => {
    const { pages, words } = wordsOf(await purchaseOrderPdfBytes(order(), STORE));
    expect(pages).toBe(1);
    const at = (text: string) => {
      const w = words.find((word) => word.text === text);
      if (!w) throw new Error(`"${text}" is not on the page: ${words.map((x) => x.text).join(' ')}`);
      return w;
    };
    // The store on the left, the order's number right-aligned at 20 mm from the edge.
    expect(at('Kopi').x).toSatisfy(near(20));
    expect(at('PO-KSP-20290301-001').xMax).toSatisfy(near(190));
    expect(at('ORDER').xMax).toSatisfy(near(190));
    expect(at('SUPPLIER').x).toSatisfy(near(25));
    expect(at('STATUS').x).toSatisfy(near(105));
    expect(at('Dipesan').x).toSatisfy(near(105));
    expect(at('DIHARAPKAN').y).toBeGreaterThan(at('SUPPLIER').y);
    expect(at('Catatan:').x).toSatisfy(near(25));
    for (const text of ['Tepung', 'Telur', 'Rp', '24.000', '72.000', 'Dibuat', 'Disetujui']) at(text);
    expect(at('TOTAL').x).toSatisfy(near(120));
    expect(at('96.000').xMax).toSatisfy(near(190));
    const footer = at('otomatis');
    expect(footer.y).toBeGreaterThan(280);
    expect(
      words
        .filter((w) => Math.abs(w.y - footer.y) < 1)
        .map((w) => w.text)
        .join(' '),
    ).toBe('Dokumen ini dibuat otomatis oleh Kopi Senja — quilby.id');
  });

  it('keeps markup in names as text', async () => {
    const bad = order({
      items: [{ id: 'x', ingredient_name: '<b>x</b>', quantity: 1, unit: 'kg', unit_cost: 5, total: 5 }],
    });
    const { words } = wordsOf(await purchaseOrderPdfBytes(bad, STORE));
    expect(words.map((w) => w.text)).toContain('<b>x</b>');
  });
});

describe("the PDF's way to a file", () => {
  let downloads: string[];
  beforeEach(() => {
    downloads = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push(this.download);
    });
    URL.createObjectURL = vi.fn(() => 'blob:pdf');
    URL.revokeObjectURL = vi.fn();
  });
  afterEach(() => {
    vi.restoreAllMocks();
    removeFakeHost();
  });
  const bytes = new Uint8Array([37, 80, 68, 70]);

  it('writes where the dialog points', async () => {
    const sent = installFakeHost((cmd) => (cmd === 'plugin:dialog|save' ? '/home/k/PO.pdf' : null));
    await savePurchaseOrderPdf(bytes, 'PO.pdf');
    expect(sent.map(([cmd]) => cmd)).toEqual(['plugin:dialog|save', 'plugin:fs|write_file']);
    expect(sent[0][1]).toEqual({ options: { defaultPath: 'PO.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] } });
    expect(sent[1][1].path).toBe('/home/k/PO.pdf');
    expect(downloads).toEqual([]);
  });

  it('ends a cancelled dialog in a browser download, not in the Desktop folder', async () => {
    const sent = installFakeHost(() => null);
    await savePurchaseOrderPdf(bytes, 'PO.pdf');
    expect(sent.map(([cmd]) => cmd)).toEqual(['plugin:dialog|save']);
    expect(downloads).toEqual(['PO.pdf']);
  });

  it('puts the file on the Desktop only when the dialog fails', async () => {
    const sent = installFakeHost((cmd, args) => {
      if (cmd === 'plugin:dialog|save') throw new Error('no dialog');
      if (cmd === 'plugin:path|resolve_directory') return '/home/k/Desktop';
      if (cmd === 'plugin:path|join') return (args.paths as string[]).join('/');
      if (cmd === 'plugin:fs|exists') return false;
      return null;
    });
    await savePurchaseOrderPdf(bytes, 'PO.pdf');
    expect(sent.at(-1)).toEqual([
      'plugin:fs|write_file',
      { path: '/home/k/Desktop/PO.pdf', contents: [37, 80, 68, 70], options: { createNew: true } },
    ]);
    expect(downloads).toEqual([]);
  });
});
