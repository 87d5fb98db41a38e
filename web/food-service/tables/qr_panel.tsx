// A table's QR ordering link: the code on screen, the address to copy, the guest session on it,
// and the card to download or print.
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { X } from 'lucide-react';
import { serverErrorText } from '../../shared/approval/approval_api';
import { ModalFrame } from '../../ui/modal_frame';
import { downloadQrPicture, printQrCardA6, printQrCardThermal } from './qr_print';
import { closeQrSession, type DiningTable, generateQr, qrImageUrl, type QrState, readQr } from './tables_api';

const POLL_MS = 5000;
const button = 'rounded-lg border border-[var(--border-default)] px-3 py-2 text-sm font-medium';
const primary = 'rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-50';

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // The older way, through a hidden text field.
  }
  try {
    const field = document.createElement('textarea');
    field.value = text;
    field.style.position = 'fixed';
    field.style.opacity = '0';
    document.body.appendChild(field);
    field.select();
    const ok = document.execCommand('copy');
    field.remove();
    return ok;
  } catch {
    return false;
  }
}

function sessionStart(iso: string | null | undefined): string {
  if (!iso) return '';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return d.toLocaleString('id-ID', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
}

export function QrPanel({
  table,
  outletName,
  onChanged,
  onClose,
}: {
  table: DiningTable;
  outletName: string | null;
  onChanged(): void;
  onClose(): void;
}) {
  const [qr, setQr] = useState<QrState | null | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  // A read that set off before a generate answers with the old state: it must not undo the new code.
  const epoch = useRef(0);

  useEffect(() => {
    let live = true;
    const load = () => {
      const asked = epoch.current;
      void readQr(table.id).then((state) => {
        if (live && asked === epoch.current) setQr(state);
      });
    };
    load();
    const poll = setInterval(load, POLL_MS);
    return () => {
      live = false;
      clearInterval(poll);
    };
  }, [table.id]);

  const generate = async () => {
    setBusy(true);
    try {
      const state = await generateQr(table.id);
      epoch.current += 1;
      setQr(state);
      toast.success('QR code berhasil di-generate');
      onChanged();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal generate QR');
    } finally {
      setBusy(false);
    }
  };

  const closeSession = async () => {
    try {
      await closeQrSession(table.id);
      toast.success('Sesi QR ditutup');
      onChanged();
      onClose();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal menutup sesi');
    }
  };

  const copy = async (url: string) => {
    if (await copyText(url)) toast.success('URL QR disalin');
    else toast.error('Gagal salin URL');
  };

  const n = table.table_number;
  const card = qr ? { outletName, tableNumber: n, qrUrl: qr.qr_url } : null;
  const session = qr?.active_session;
  return (
    <ModalFrame labelledBy="qr-panel-title" onDismiss={onClose} backdropTestId="qr-panel-backdrop" panelClassName="p-6">
      <div className="mb-4 flex items-start justify-between">
        <h2 id="qr-panel-title" className="text-lg font-semibold">
          QR Meja {n}
        </h2>
        <button type="button" aria-label="Tutup" onClick={onClose} className="rounded-md p-1 text-[var(--text3)]">
          <X size={18} />
        </button>
      </div>
      {qr === undefined ? null : qr === null || !card ? (
        <div className="space-y-4 text-center">
          <p className="text-sm text-[var(--text2)]">Belum ada QR code untuk meja ini</p>
          <button type="button" className={primary} disabled={busy} onClick={() => void generate()}>
            Generate QR Code
          </button>
        </div>
      ) : (
        <div className="space-y-4">
          <img
            src={qrImageUrl(qr.qr_url, 200)}
            alt={`QR Meja ${n}`}
            width={200}
            height={200}
            className="mx-auto"
            style={{ imageRendering: 'pixelated' }}
          />
          <div className="text-sm">
            <p className="text-xs text-[var(--text2)]">URL (klik untuk copy):</p>
            <button
              type="button"
              onClick={() => void copy(qr.qr_url)}
              className="w-full break-all rounded-md bg-[var(--surface2)] px-2 py-1 text-left font-mono text-xs"
              data-testid="qr-url"
            >
              {qr.qr_url}
            </button>
          </div>
          {session && (
            <div className="rounded-lg border border-amber-300 bg-amber-50 p-3 text-sm" data-testid="qr-session">
              <p className="font-semibold text-amber-800">⚠ URL ini sedang dipakai</p>
              <p>
                Tamu {session.guest_name || '(tanpa nama)'}
                {session.guest_count ? ` · ${session.guest_count} orang` : ''}
              </p>
              <p className="text-xs text-[var(--text2)]">
                Mulai sesi {sessionStart(session.started_at)}
                {session.transaction_status ? ` · status ${session.transaction_status}` : ''}
              </p>
            </div>
          )}
          <div className="flex flex-wrap gap-2">
            <button type="button" className={button} onClick={() => void downloadQrPicture(card)}>
              Download
            </button>
            <button type="button" className={button} onClick={() => printQrCardA6(card)}>
              Print A6
            </button>
            <button type="button" className={button} onClick={() => void printQrCardThermal(card)}>
              Termal
            </button>
            <button type="button" className={button} disabled={busy} onClick={() => void generate()}>
              Regenerate QR
            </button>
            {table.status === 'occupied' && (
              <button type="button" className={`${button} text-rose-600`} onClick={() => void closeSession()}>
                Tutup Sesi QR
              </button>
            )}
          </div>
        </div>
      )}
    </ModalFrame>
  );
}
