// What the import page brings in: the kinds of data and the fields of each, in template order.

export type ImportKind = 'products' | 'customers' | 'suppliers';

export interface ImportKindInfo {
  key: ImportKind;
  label: string;
  description: string;
  /** "none": not offered; "optional": for opening stock; "required": the records belong to it. */
  outlet: 'none' | 'optional' | 'required';
  outletLabel?: string;
}

export const IMPORT_KINDS: readonly ImportKindInfo[] = [
  {
    key: 'products',
    label: 'Produk',
    description: 'Katalog + stok awal',
    outlet: 'optional',
    outletLabel: 'Outlet untuk stok awal (opsional)',
  },
  { key: 'customers', label: 'Pelanggan', description: 'Kontak & loyalty', outlet: 'none' },
  {
    key: 'suppliers',
    label: 'Supplier',
    description: 'Per outlet',
    outlet: 'required',
    outletLabel: 'Outlet tujuan (wajib)',
  },
];

export interface ImportField {
  key: string;
  label: string;
  required?: boolean;
  example: string;
}

export const IMPORT_FIELDS: Record<ImportKind, readonly ImportField[]> = {
  products: [
    { key: 'name', label: 'Nama Produk', required: true, example: 'Kopi Susu' },
    { key: 'price', label: 'Harga Jual', required: true, example: '18000' },
    { key: 'sku', label: 'SKU', example: 'KOP-001' },
    { key: 'cost', label: 'Harga Modal', example: '9000' },
    { key: 'barcode', label: 'Barcode', example: '899000000001' },
    { key: 'category', label: 'Kategori', example: 'Minuman' },
    { key: 'stock', label: 'Stok Awal', example: '50' },
  ],
  customers: [
    { key: 'name', label: 'Nama', required: true, example: 'Siti Rahayu' },
    { key: 'phone', label: 'No. WhatsApp/HP', example: '08123456789' },
    { key: 'email', label: 'Email', example: 'siti@contoh.id' },
    { key: 'address', label: 'Alamat', example: 'Jl. Merdeka 10' },
    { key: 'gender', label: 'Gender (L/P)', example: 'L' },
  ],
  suppliers: [
    { key: 'name', label: 'Nama Supplier', required: true, example: 'CV Sumber Makmur' },
    { key: 'category', label: 'Kategori', example: 'Bahan Baku' },
    { key: 'contact_person', label: 'Kontak (PIC)', example: 'Bambang Susilo' },
    { key: 'phone', label: 'Telepon', example: '0218889999' },
    { key: 'email', label: 'Email', example: 'order@sumbermakmur.id' },
    { key: 'address', label: 'Alamat', example: 'Jl. Industri 5' },
    { key: 'city', label: 'Kota', example: 'Bekasi' },
    { key: 'province', label: 'Provinsi', example: 'Jawa Barat' },
  ],
};

export const MAX_ROWS = 2000;
