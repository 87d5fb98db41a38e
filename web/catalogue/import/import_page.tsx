// The screen "importData": products, customers or suppliers from an XLSX or CSV file. The page
// reads and maps the file; the server checks and writes it, a dry run first if the user likes.
import { useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { Contact, Download, FileSpreadsheet, Package, Truck, Upload } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { errorText } from '../../cloud/api_errors';
import { PageHeader } from '../../ui/page_header';
import { saveErrorReport, saveTemplate } from './downloads';
import { runImport, type ImportResult } from './import_api';
import { IMPORT_FIELDS, IMPORT_KINDS, type ImportKind, MAX_ROWS } from './import_fields';
import { autoMap, errorReportCsv, type Mapping, mappedRows, unmappedRequired } from './mapping';
import { type ParsedFile, readImportFile } from './parse_file';

const ICONS: Record<ImportKind, typeof Package> = { products: Package, customers: Contact, suppliers: Truck };
const SHOWN_ERRORS = 50;

const button = 'rounded-lg px-4 py-2 text-sm font-semibold disabled:opacity-50';

function ResultPanel({
  result,
  busy,
  onReport,
  onImport,
}: {
  result: ImportResult;
  busy: boolean;
  onReport(): void;
  onImport(): void;
}) {
  const failed = result.results.filter((r) => r.action === 'error');
  const counts: [string, number][] = [
    ['Baru', result.created],
    ['Diperbarui', result.updated],
    ['Dilewati', result.skipped],
    ['Error', result.errors],
  ];
  return (
    <section
      data-testid="import-result"
      className={`space-y-3 rounded-xl border p-4 ${
        result.dry_run ? 'border-amber-300 bg-amber-50' : 'border-green-300 bg-green-50'
      }`}
    >
      <p className="font-semibold">
        {result.dry_run ? 'Hasil uji coba (belum disimpan)' : 'Impor selesai & tersimpan'}
      </p>
      <div className="grid grid-cols-4 gap-2 text-center">
        {counts.map(([label, n]) => (
          <div key={label} className="rounded-lg bg-white/70 p-2">
            <p className="text-lg font-bold">{n}</p>
            <p className="text-xs">{label}</p>
          </div>
        ))}
      </div>
      {result.errors > 0 && (
        <div className="space-y-1 text-sm">
          <div className="flex items-center justify-between">
            <p className="font-semibold text-red-700">{result.errors} baris bermasalah</p>
            <button type="button" onClick={onReport} className="inline-flex items-center gap-1 text-red-700 underline">
              <Download size={14} /> Unduh laporan error
            </button>
          </div>
          <ul>
            {failed.slice(0, SHOWN_ERRORS).map((r) => (
              <li key={r.row}>
                #{r.row} {r.name || '—'}: {r.message}
              </li>
            ))}
          </ul>
        </div>
      )}
      {result.dry_run && result.errors === 0 && (
        <button type="button" disabled={busy} onClick={onImport} className={`${button} bg-green-600 text-white`}>
          Semua valid — Impor sekarang
        </button>
      )}
    </section>
  );
}

export function ImportDataPage() {
  const outlets = useAuthStore((s) => s.outlets);
  const [kind, setKind] = useState<ImportKind>('products');
  const [fileName, setFileName] = useState('');
  const [parsed, setParsed] = useState<ParsedFile>({ headers: [], rows: [] });
  const [mapping, setMapping] = useState<Mapping>({});
  const [result, setResult] = useState<ImportResult | null>(null);
  const [outletId, setOutletId] = useState('');
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  const info = IMPORT_KINDS.find((k) => k.key === kind)!;
  const fields = IMPORT_FIELDS[kind];
  const rowCount = parsed.rows.length;

  const clear = () => {
    setFileName('');
    setParsed({ headers: [], rows: [] });
    setMapping({});
    setResult(null);
    if (input.current) input.current.value = '';
  };
  const choose = (k: ImportKind) => {
    setKind(k);
    clear();
    setOutletId('');
  };

  const read = async (file: File) => {
    clear();
    setFileName(file.name);
    let found: ParsedFile;
    try {
      found = await readImportFile(file);
    } catch {
      toast.error('Gagal membaca file');
      return;
    }
    if (found.headers.length === 0 || found.rows.length === 0) {
      toast.error('File kosong atau tak ada baris data');
      return;
    }
    setParsed(found);
    setMapping(autoMap(found.headers, fields));
  };

  const run = async (dryRun: boolean) => {
    const missing = unmappedRequired(fields, mapping);
    if (missing.length > 0) {
      toast.error(`Petakan kolom wajib: ${missing.map((f) => f.label).join(', ')}`);
      return;
    }
    if (info.outlet === 'required' && !outletId) {
      toast.error('Pilih outlet tujuan');
      return;
    }
    const rows = mappedRows(parsed.rows, mapping);
    if (rows.length > MAX_ROWS) {
      toast.error('Maksimum 2000 baris per impor — pecah file jadi beberapa bagian.');
      return;
    }
    setBusy(true);
    try {
      const answer = await runImport(kind, rows, dryRun, info.outlet === 'none' ? '' : outletId);
      setResult(answer);
      if (!dryRun) toast.success(`Impor selesai — ${answer.created} baru, ${answer.updated} diperbarui`);
    } catch (e) {
      toast.error(errorText(e, 'Gagal impor'));
    } finally {
      setBusy(false);
    }
  };

  const saveReport = async () => {
    if (result && !(await saveErrorReport(kind, errorReportCsv(result.results)))) toast.error('Gagal menyimpan file');
  };
  const download = async () => {
    try {
      if (!(await saveTemplate(kind))) toast.error('Gagal menyimpan file');
    } catch {
      toast.error('Gagal menyimpan file');
    }
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="importData">
      <PageHeader
        icon={<Upload size={20} />}
        title="Impor Data"
        subtitle="Pindahkan produk, pelanggan & supplier dari Excel/CSV. Yang sudah ada akan diperbarui (upsert)."
      />
      <div className="mx-auto w-full max-w-4xl space-y-5 p-6">
        <div className="grid grid-cols-3 gap-3" role="radiogroup" aria-label="Jenis data">
          {IMPORT_KINDS.map((k) => {
            const Icon = ICONS[k.key];
            return (
              <button
                key={k.key}
                type="button"
                role="radio"
                aria-checked={kind === k.key}
                onClick={() => choose(k.key)}
                className={`rounded-xl border p-4 text-left ${
                  kind === k.key ? 'border-[var(--accent)] bg-[var(--accent-light)]' : 'border-[var(--border)]'
                }`}
              >
                <Icon size={20} />
                <p className="mt-2 font-semibold">{k.label}</p>
                <p className="text-xs text-[var(--text2)]">{k.description}</p>
              </button>
            );
          })}
        </div>

        <div className="flex flex-wrap items-end gap-3">
          {info.outlet !== 'none' && (
            <label className="block flex-1 text-sm">
              {info.outletLabel}
              <select
                value={outletId}
                onChange={(e) => setOutletId(e.target.value)}
                className="w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm"
              >
                <option value="">{info.outlet === 'required' ? '— pilih outlet —' : '— tanpa stok awal —'}</option>
                {outlets.map((o) => (
                  <option key={o.id} value={o.id}>
                    {o.name ?? o.id}
                  </option>
                ))}
              </select>
            </label>
          )}
          <button
            type="button"
            onClick={() => void download()}
            className={`${button} inline-flex items-center gap-1 border border-[var(--border-default)]`}
          >
            <Download size={16} /> Unduh Template
          </button>
        </div>

        <label className="flex cursor-pointer flex-col items-center gap-1 rounded-xl border-2 border-dashed border-[var(--border-default)] p-8 text-center">
          <FileSpreadsheet size={28} className="text-[var(--text3)]" />
          <span className="font-semibold">{fileName || 'Klik untuk pilih file Excel / CSV'}</span>
          {rowCount === 0 ? (
            <span className="text-xs text-[var(--text2)]">.xlsx, .xls, atau .csv</span>
          ) : rowCount > MAX_ROWS ? (
            <span className="text-xs font-semibold text-red-600">{rowCount} baris — maks 2000/impor, pecah dulu</span>
          ) : (
            <span className="text-xs text-[var(--text2)]">{rowCount} baris terbaca</span>
          )}
          <input
            ref={input}
            type="file"
            aria-label="File impor"
            accept=".xlsx,.xls,.csv"
            className="hidden"
            onChange={(e) => {
              const f = e.target.files?.[0];
              if (f) void read(f);
            }}
          />
        </label>

        {parsed.headers.length > 0 && (
          <section className="space-y-2 rounded-xl border border-[var(--border)] p-4" aria-label="Pemetaan kolom">
            <p className="font-semibold">Cocokkan kolom file → field Quilby</p>
            {fields.map((f) => (
              <label key={f.key} className="flex items-center gap-3 text-sm">
                <span className="w-40">
                  {f.label}
                  {f.required && <span className="text-red-600"> *</span>}
                </span>
                <select
                  aria-label={f.label}
                  value={mapping[f.key] ?? ''}
                  onChange={(e) => setMapping((m) => ({ ...m, [f.key]: e.target.value }))}
                  className={`flex-1 rounded-lg border bg-[var(--surface)] px-2 py-1.5 ${
                    f.required && !mapping[f.key] ? 'border-red-500' : 'border-[var(--border-default)]'
                  }`}
                >
                  <option value="">— tidak dipetakan —</option>
                  {parsed.headers.map((h, i) => (
                    <option key={`${i}:${h}`} value={h}>
                      {h}
                    </option>
                  ))}
                </select>
              </label>
            ))}
            {kind === 'products' && mapping.stock && !outletId && (
              <p className="rounded-lg bg-amber-50 p-2 text-sm text-amber-800">
                Kolom <b>Stok Awal</b> dipetakan tapi outlet belum dipilih — stok tak akan tersimpan. Pilih outlet di
                atas dulu.
              </p>
            )}
            <div className="flex gap-2 pt-2">
              <button
                type="button"
                disabled={busy}
                onClick={() => void run(true)}
                className={`${button} border border-[var(--border-default)]`}
              >
                Validasi (uji coba)
              </button>
              <button
                type="button"
                disabled={busy}
                onClick={() => void run(false)}
                className={`${button} bg-[var(--accent)] text-white`}
              >
                Impor {rowCount} baris
              </button>
            </div>
          </section>
        )}

        {result && (
          <ResultPanel
            result={result}
            busy={busy}
            onReport={() => void saveReport()}
            onImport={() => void run(false)}
          />
        )}
      </div>
    </div>
  );
}
