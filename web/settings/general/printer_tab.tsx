// The receipt printer of this computer: its serial port and paper width, kept in the web
// view's local storage, and a test page printed through the host.
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { invoke } from '../../host';
import {
  DEFAULT_PRINTER_WIDTH,
  PRINTER_WIDTH_KEY,
  printerPort,
  savePrinterSettings,
} from '../../shared/printer_settings';
import { ChoiceButton, TabCard } from './controls';
import { testPageText } from './printer_test_page';

const reason = (e: unknown) => (e instanceof Error ? e.message : String(e));

function storedWidth(): string {
  try {
    return localStorage.getItem(PRINTER_WIDTH_KEY) === '32' ? '32' : DEFAULT_PRINTER_WIDTH;
  } catch {
    return DEFAULT_PRINTER_WIDTH;
  }
}

export function PrinterTab() {
  const [ports, setPorts] = useState<string[]>([]);
  const [port, setPort] = useState(printerPort);
  const [width, setWidth] = useState(storedWidth);
  const [busy, setBusy] = useState(false);

  const scan = async () => {
    setBusy(true);
    try {
      const found = await invoke<unknown>('list_serial_ports');
      const list = Array.isArray(found) ? found.filter((p): p is string => typeof p === 'string') : [];
      setPorts(list);
      if (list.length === 0) toast.error('Tidak ada port');
      else toast.success(`${list.length} port ditemukan`);
    } catch (e) {
      setPorts([]);
      toast.error(`Gagal: ${reason(e)}`);
    } finally {
      setBusy(false);
    }
  };

  useEffect(() => {
    void scan();
  }, []);

  const save = () => {
    savePrinterSettings(port, width);
    if (port) toast.success(`Printer: ${port}`);
    else toast.success('Printer dinonaktifkan');
  };

  const testPrint = async () => {
    if (!port) {
      toast.error('Pilih port');
      return;
    }
    setBusy(true);
    try {
      await invoke('print_thermal', { text: testPageText(port, width, new Date()), port });
      toast.success('Test print berhasil!');
    } catch (e) {
      toast.error(`Gagal: ${reason(e)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <TabCard title="Printer" subtitle="COM port, lebar kertas, test">
      <div className="flex items-end gap-2">
        <label className="block flex-1">
          <span className="mb-1 block text-xs font-medium text-[var(--text2)]">Printer Port (COM)</span>
          <select
            aria-label="Printer Port (COM)"
            value={ports.includes(port) ? port : ''}
            onChange={(e) => setPort(e.target.value)}
            className="h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm"
          >
            <option value="">Tidak ada (dialog system)</option>
            {ports.map((p) => (
              <option key={p} value={p}>
                {p}
              </option>
            ))}
          </select>
        </label>
        <button
          type="button"
          onClick={() => void scan()}
          disabled={busy}
          className="h-10 rounded-lg border border-[var(--border-default)] px-4 text-sm font-medium disabled:opacity-50"
        >
          Scan
        </button>
      </div>
      <p className="text-xs text-[var(--text3)]">{port ? `Direct ke ${port}` : 'Dialog print system'}</p>
      <fieldset>
        <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Lebar Kertas</legend>
        <div className="flex gap-2">
          <ChoiceButton selected={width === '32'} onClick={() => setWidth('32')}>
            58mm <span className="text-xs font-normal">32 char</span>
          </ChoiceButton>
          <ChoiceButton selected={width === '48'} onClick={() => setWidth('48')}>
            80mm <span className="text-xs font-normal">48 char</span>
          </ChoiceButton>
        </div>
      </fieldset>
      <div className="flex gap-2">
        <button
          type="button"
          onClick={save}
          className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white"
        >
          Simpan
        </button>
        <button
          type="button"
          onClick={() => void testPrint()}
          disabled={!port || busy}
          className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm font-medium disabled:opacity-50"
        >
          Test Print
        </button>
      </div>
      <div className="space-y-1 rounded-lg bg-[var(--surface2)] p-3 text-xs text-[var(--text2)]" data-printer-status>
        <p className="font-semibold text-[var(--text)]">Status</p>
        <p>Port: {port || 'Belum dipilih'}</p>
        <p>Lebar: {width === '48' ? '80mm (48 char)' : '58mm (32 char)'}</p>
        <p>Mode: {port ? 'Direct' : 'System dialog'}</p>
        <p>Tersedia: {ports.length > 0 ? ports.join(', ') : 'Belum scan'}</p>
      </div>
    </TabCard>
  );
}
