// The screen "exportData": seven one-click workbooks of the supply-chain data, one at a time,
// with the status of the last one.
import { useState, type ComponentType } from 'react';
import {
  Boxes,
  Building2,
  ClipboardList,
  FileSpreadsheet,
  FileText,
  Layers,
  Loader2,
  PackageCheck,
  Wrench,
} from 'lucide-react';
import { api } from '../../cloud/api';
import { runSupplyExport, type SupplyExportId } from '../../shared/excel';
import { PageHeader } from '../../ui/page_header';
import { OutcomeIcon } from '../supply_kit';

// The single exports take up to 500 rows a list, the most a list answers.
const ROWS = 500;

export const SUPPLY_EXPORTS: readonly {
  id: SupplyExportId;
  caption: string;
  description: string;
  icon: ComponentType<{ size?: number; className?: string }>;
}[] = [
  {
    id: 'all',
    caption: 'Semua Data Supply Chain',
    description: 'Supplier, Bahan Baku, PO, Perlengkapan, Peralatan dalam 1 file',
    icon: Boxes,
  },
  { id: 'suppliers', caption: 'Supplier', description: 'Data semua supplier', icon: Building2 },
  { id: 'ingredients', caption: 'Bahan Baku', description: 'Data bahan baku + riwayat stok', icon: Layers },
  { id: 'recipes', caption: 'Resep (BOM)', description: 'Komposisi resep & HPP', icon: ClipboardList },
  { id: 'po', caption: 'Purchase Order', description: 'Daftar PO + detail item', icon: FileText },
  { id: 'supplies', caption: 'Perlengkapan', description: 'Perlengkapan operasional', icon: PackageCheck },
  { id: 'equipment', caption: 'Peralatan', description: 'Peralatan + log perawatan', icon: Wrench },
];

export function ExportDataPage() {
  const [running, setRunning] = useState<SupplyExportId | null>(null);
  const [status, setStatus] = useState('');

  const run = async (id: SupplyExportId) => {
    setRunning(id);
    setStatus('Mengekspor data...');
    try {
      const ok = await runSupplyExport(api, id, ROWS);
      setStatus(ok ? 'Excel berhasil diekspor' : 'Error: Gagal ekspor');
    } catch (e) {
      setStatus(`Error: ${(e instanceof Error && e.message) || 'Gagal ekspor'}`);
    } finally {
      setRunning(null);
    }
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="exportData">
      <PageHeader
        icon={<FileSpreadsheet size={20} />}
        title="Ekspor Data"
        subtitle="Ekspor data supply chain ke file Excel profesional"
      />
      <div className="grid gap-3 p-6 sm:grid-cols-2 lg:grid-cols-3">
        {SUPPLY_EXPORTS.map(({ id, caption, description, icon: Icon }) => (
          <button
            key={id}
            type="button"
            data-export={id}
            disabled={running !== null}
            onClick={() => void run(id)}
            className="flex items-start gap-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4 text-left hover:border-[var(--accent)] disabled:opacity-60"
          >
            <span className="rounded-lg bg-[var(--surface2)] p-2 text-[var(--accent)]">
              {running === id ? (
                <Loader2 size={20} className="animate-spin" data-testid="export-spinner" />
              ) : (
                <Icon size={20} />
              )}
            </span>
            <span>
              <span className="block font-semibold">{caption}</span>
              <span className="block text-sm text-[var(--text2)]">{description}</span>
            </span>
          </button>
        ))}
      </div>
      {status && (
        <p
          role="status"
          data-testid="export-status"
          className="mx-6 flex items-center gap-2 rounded-lg bg-[var(--surface2)] px-4 py-3 text-sm"
        >
          <OutcomeIcon text={status} />
          {status}
        </p>
      )}
    </div>
  );
}
