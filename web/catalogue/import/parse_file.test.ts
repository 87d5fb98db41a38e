import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { PRODUCT_CSV_HEADERS } from '../product_rules';
import { IMPORT_FIELDS } from './import_fields';
import { autoMap, errorReportCsv, mappedRows, norm, unmappedRequired } from './mapping';
import { cellText, parseCsvText, readImportFile } from './parse_file';

const products = IMPORT_FIELDS.products;

describe('reading CSV', () => {
  it.each([
    [
      '"*" after a header',
      'Nama Produk *,Harga*\nKopi,1000',
      ['Nama Produk', 'Harga'],
      [{ 'Nama Produk': 'Kopi', Harga: '1000' }],
    ],
    ['a quoted comma', 'Nama,Harga\n"Kopi, Susu",1000', ['Nama', 'Harga'], [{ Nama: 'Kopi, Susu', Harga: '1000' }]],
    ['doubled quotes', 'Nama\n"Kopi ""Senja"""', ['Nama'], [{ Nama: 'Kopi "Senja"' }]],
    [
      'a quoted line break stays in its value',
      'Nama,Catatan\nKopi,"baris 1\nbaris 2"\nTeh,satu',
      ['Nama', 'Catatan'],
      [
        { Nama: 'Kopi', Catatan: 'baris 1\nbaris 2' },
        { Nama: 'Teh', Catatan: 'satu' },
      ],
    ],
    ['a quoted CRLF becomes a line feed', 'Nama\r\n"a\r\nb"\r\n', ['Nama'], [{ Nama: 'a\nb' }]],
    [
      'carriage returns alone end lines',
      'Nama,Harga\rKopi,1\rTeh,2',
      ['Nama', 'Harga'],
      [
        { Nama: 'Kopi', Harga: '1' },
        { Nama: 'Teh', Harga: '2' },
      ],
    ],
    [
      'blank lines and rows of empty values drop; values are trimmed',
      '\n   \nNama,Harga\n\n , \n  Kopi  ,  5 \n\t\n',
      ['Nama', 'Harga'],
      [{ Nama: 'Kopi', Harga: '5' }],
    ],
    ['missing values are empty', 'a,b,c\n1', ['a', 'b', 'c'], [{ a: '1', b: '', c: '' }]],
    ['nothing at all', '  \n\n', [], []],
  ])('%s', (_name, text, headers, rows) => {
    expect(parseCsvText(text)).toEqual({ headers, rows });
  });

  it('drops the byte-order mark and reads the file as UTF-8', async () => {
    const bytes = new TextEncoder().encode('\uFEFFNama*,Kota\nKopi Señor,Bandung');
    const parsed = await readImportFile(new File([bytes], 'Data.CSV'));
    expect(parsed).toEqual({ headers: ['Nama', 'Kota'], rows: [{ Nama: 'Kopi Señor', Kota: 'Bandung' }] });
  });
});

async function workbookFile(fill: (ws: ExcelJS.Worksheet) => void, name = 'data.xlsx'): Promise<File> {
  const wb = new ExcelJS.Workbook();
  fill(wb.addWorksheet('Data'));
  wb.addWorksheet('Lain').addRow(['tidak dibaca']);
  return new File([new Uint8Array(await wb.xlsx.writeBuffer())], name);
}

describe('reading XLSX', () => {
  it('reads the first worksheet from row 1 on: rich text as its runs, links by their text', async () => {
    const file = await workbookFile((ws) => {
      ws.addRow(['Nama Produk *', 'Harga', 'Stok', 'Situs', '', '#']);
      ws.addRow([
        { richText: [{ font: { bold: true }, text: 'Kopi ' }, { text: 'Susu' }] },
        18000,
        0,
        { text: 'toko', hyperlink: 'https://toko.example' },
        'tanpa judul',
        '7',
      ]);
      ws.addRow([]);
      ws.addRow(['', null, '  ']);
      ws.addRow(['  Teh  ', { formula: '1+1', result: 2 }]);
    });
    const parsed = await readImportFile(file);
    expect(parsed.headers).toEqual(['Nama Produk', 'Harga', 'Stok', 'Situs', '', '#']);
    expect(parsed.rows).toEqual([
      { 'Nama Produk': 'Kopi Susu', Harga: '18000', Stok: '0', Situs: 'toko', '': 'tanpa judul', '#': '7' },
      { 'Nama Produk': 'Teh', Harga: '2', Stok: '', Situs: '', '': '', '#': '' },
    ]);
  });

  it.each([
    ['plain text, trimmed', '  Kopi ', 'Kopi'],
    ['a number', 18000, '18000'],
    ['a formula result of 0', { formula: 'B2-B2', result: 0 }, '0'],
    ['a formula result', { formula: '1+1', result: 2 }, '2'],
    ['a formula without a result', { formula: '1+1' }, ''],
    ['a formula whose result is an error', { formula: '1/0', result: { error: '#DIV/0!' } }, ''],
    ['rich text', { richText: [{ text: 'Kopi ' }, { font: { italic: true }, text: 'Susu ' }] }, 'Kopi Susu'],
    ['a link with its text', { text: 'toko', hyperlink: 'https://toko.example' }, 'toko'],
    ['a link alone', { hyperlink: 'https://toko.example' }, 'https://toko.example'],
    ['an error', { error: '#N/A' }, ''],
    ['nothing', null, ''],
    ['true', true, 'true'],
  ])('reads a cell of %s', (_name, value, text) => expect(cellText(value as ExcelJS.CellValue)).toBe(text));

  it('refuses an .xls file that is no workbook', async () => {
    await expect(readImportFile(new File([new Uint8Array([0xd0, 0xcf, 0x11, 0xe0])], 'lama.xls'))).rejects.toThrow();
  });
});

describe('mapping columns to fields', () => {
  it.each([['Nama Produk*'], ['nama_produk'], ['NAMA PRODUK']])('%s maps to the product name', (header) => {
    expect(autoMap([header], products).name).toBe(header);
  });

  it('maps "Harga" to the price and the cost alike, unless an earlier header is the cost', () => {
    expect(autoMap(['Nama', 'Harga'], products)).toMatchObject({ name: 'Nama', price: 'Harga', cost: 'Harga' });
    expect(autoMap(['HPP', 'Harga Jual', 'Harga Modal'], products)).toMatchObject({
      price: 'Harga Jual',
      cost: 'Harga Modal',
    });
  });

  it('maps a header with nothing left after normalising to no field', () => {
    expect(norm('#')).toBe('');
    expect(autoMap(['#', '', 'Nama Produk', 'Stok Awal'], products)).toEqual({
      name: 'Nama Produk',
      price: '',
      sku: '',
      cost: '',
      barcode: '',
      category: '',
      stock: 'Stok Awal',
    });
  });

  it("maps the products page's own CSV export, its cost taken for the price until changed", () => {
    expect(autoMap(PRODUCT_CSV_HEADERS, products)).toEqual({
      name: 'Nama',
      price: 'Harga',
      sku: 'SKU',
      cost: 'Harga',
      barcode: 'Barcode',
      category: 'Kategori',
      stock: '',
    });
  });

  it('gives each row every mapped field, and names the unmapped required ones', () => {
    const mapping = { name: 'Nama', price: '', sku: 'Kode' };
    expect(mappedRows([{ Nama: 'Kopi', Kode: 'K1', Lain: 'x' }, { Nama: 'Teh' }], mapping)).toEqual([
      { name: 'Kopi', sku: 'K1' },
      { name: 'Teh', sku: '' },
    ]);
    expect(unmappedRequired(products, mapping).map((f) => f.label)).toEqual(['Harga Jual']);
  });

  it('writes the error report with the names and messages quoted', () => {
    expect(
      errorReportCsv([
        { row: 1, name: 'Kopi', message: 'ok', action: 'created' },
        { row: 2, name: 'Kue "Lapis"', message: 'Harga Jual bukan angka: 1,5', action: 'error' },
        { row: 3, name: null, message: 'Nama Produk wajib diisi', action: 'error' },
      ]),
    ).toBe('baris,nama,pesan\n2,"Kue ""Lapis""","Harga Jual bukan angka: 1,5"\n3,"","Nama Produk wajib diisi"');
  });
});
