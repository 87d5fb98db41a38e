// The receipt template of the selected outlet, with a sample receipt beside it. The paper width
// kept here is the outlet's record and sizes the preview; printing follows this computer's
// printer set-up.
import { useAuthStore } from '../../cloud/auth_store';
import { formatCurrency } from '../../ui/money_format';
import { ChoiceButton, LoadPanel, SaveButton, Switch, TabCard, TextField } from './controls';
import { useGuardedSave } from './guarded_save';
import { loadReceiptTemplate, type ReceiptTemplate, saveReceiptTemplate } from './settings_api';
import { useLoadedRecord } from './use_loaded_record';

const SAMPLE_LINES = [
  { name: 'Cappuccino', price: 25_000 },
  { name: 'Roti Bakar', price: 18_000 },
];

function Preview({ t }: { t: ReceiptTemplate }) {
  const row = (label: string, value: string, strong = false) => (
    <div className={`flex justify-between ${strong ? 'font-bold' : ''}`}>
      <span>{label}</span>
      <span>{value}</span>
    </div>
  );
  return (
    <div
      data-preview-width={t.paper_width}
      className={`mx-auto rounded-md border border-dashed border-[var(--border-default)] bg-white p-4 font-mono text-[11px] leading-relaxed text-slate-800 ${
        t.paper_width === 80 ? 'w-72' : 'w-56'
      }`}
    >
      <div className="text-center">
        <p className="font-bold">{t.store_name || 'Nama Toko'}</p>
        {t.show_address && t.store_address ? <p>{t.store_address}</p> : null}
        {t.show_phone && t.store_phone ? <p>{t.store_phone}</p> : null}
        {t.header_text ? <p className="mt-1">{t.header_text}</p> : null}
      </div>
      <hr className="my-2 border-dashed border-slate-400" />
      {row('No.', 'TXN-001')}
      {row('Tanggal', '01 Apr 14:30')}
      {t.show_cashier ? row('Kasir', 'Budi') : null}
      <hr className="my-2 border-dashed border-slate-400" />
      {SAMPLE_LINES.map((l) => (
        <div key={l.name}>
          <p>{l.name}</p>
          {row(`1 × ${formatCurrency(l.price)}`, formatCurrency(l.price))}
        </div>
      ))}
      <hr className="my-2 border-dashed border-slate-400" />
      {row('Subtotal', formatCurrency(43_000))}
      {row('PPN 11%', formatCurrency(4_730))}
      {row('TOTAL', formatCurrency(47_730), true)}
      {row('Tunai', formatCurrency(50_000))}
      {row('Kembali', formatCurrency(2_270))}
      {t.footer_text ? <p className="mt-2 text-center">{t.footer_text}</p> : null}
      <p className="mt-2 text-center text-[10px] text-slate-500">Powered by Quilby</p>
    </div>
  );
}

export function ReceiptTab() {
  const outletId = useAuthStore((s) => s.outletId);
  const record = useLoadedRecord(loadReceiptTemplate, [outletId]);
  const saver = useGuardedSave();
  const t = record.value;
  const set = <K extends keyof ReceiptTemplate>(key: K, value: ReceiptTemplate[K]) =>
    record.setValue((c) => ({ ...c, [key]: value }));

  const save = () => {
    if (!t) return;
    void saver.run(
      { surface: 'settings.receipt.save', action: 'menyimpan template struk' },
      () => saveReceiptTemplate(t),
      'Template struk disimpan',
      'Gagal',
    );
  };

  return (
    <TabCard title="Template Struk" subtitle="Informasi yang tampil di struk pembayaran">
      <LoadPanel state={record.state} onRetry={record.reload} />
      {t ? (
        <div className="grid gap-6 lg:grid-cols-[1fr_auto]">
          <div className="space-y-5">
            <fieldset className="space-y-3">
              <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Informasi Toko</legend>
              <TextField label="Nama toko" value={t.store_name} onChange={(v) => set('store_name', v)} />
              <TextField label="Alamat" value={t.store_address} onChange={(v) => set('store_address', v)} />
              <TextField label="Telepon" value={t.store_phone} onChange={(v) => set('store_phone', v)} />
            </fieldset>
            <fieldset className="space-y-3">
              <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Teks Kustom</legend>
              <TextField label="Header" value={t.header_text} onChange={(v) => set('header_text', v)} />
              <TextField label="Footer" value={t.footer_text} onChange={(v) => set('footer_text', v)} />
            </fieldset>
            <fieldset>
              <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Lebar Kertas</legend>
              <div className="flex gap-2">
                <ChoiceButton selected={t.paper_width === 58} onClick={() => set('paper_width', 58)}>
                  58mm (standar)
                </ChoiceButton>
                <ChoiceButton selected={t.paper_width === 80} onClick={() => set('paper_width', 80)}>
                  80mm (lebar)
                </ChoiceButton>
              </div>
            </fieldset>
            <fieldset className="space-y-3">
              <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Tampilkan di Struk</legend>
              <Switch
                label="Logo toko"
                hint="Icon di atas struk"
                checked={t.show_logo}
                onChange={(v) => set('show_logo', v)}
              />
              <Switch
                label="Alamat"
                hint="Alamat toko"
                checked={t.show_address}
                onChange={(v) => set('show_address', v)}
              />
              <Switch
                label="Telepon"
                hint="Nomor telepon"
                checked={t.show_phone}
                onChange={(v) => set('show_phone', v)}
              />
              <Switch
                label="Nama kasir"
                hint="Kasir yang memproses"
                checked={t.show_cashier}
                onChange={(v) => set('show_cashier', v)}
              />
            </fieldset>
          </div>
          <div>
            <p className="mb-2 text-center text-xs font-semibold uppercase text-[var(--text3)]">Live Preview</p>
            <Preview t={t} />
          </div>
        </div>
      ) : null}
      <div className="flex justify-end">
        <SaveButton label="Simpan Perubahan" onClick={save} disabled={record.state !== 'ready'} busy={saver.saving} />
      </div>
    </TabCard>
  );
}
