import { useEffect, useState } from 'react';
import { ArrowLeftRight, X } from 'lucide-react';
import toast from 'react-hot-toast';
import { confirmDialog, promptDialog } from '../ui/dialog_host';
import { serverErrorText } from '../shared/approval/approval_api';
import { decideSwap, findEmployeeName, loadSwapShift, type SwapShift } from './notifications_api';

const longDate = new Intl.DateTimeFormat('id-ID', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
const hourMinute = new Intl.DateTimeFormat('id-ID', { hour: '2-digit', minute: '2-digit', hour12: false });

function timeOf(stamp: string | null | undefined): string {
  if (!stamp) return '';
  const d = new Date(stamp);
  return Number.isNaN(d.getTime()) ? '' : hourMinute.format(d);
}

function dateOf(stamp: string | null | undefined): string {
  if (!stamp) return '';
  const d = new Date(stamp);
  return Number.isNaN(d.getTime()) ? '' : longDate.format(d);
}

export function ShiftSwapReviewModal({
  shiftId,
  onClose,
  onDecided,
}: {
  shiftId: string;
  onClose: () => void;
  onDecided: () => void;
}) {
  const [loading, setLoading] = useState(true);
  const [shift, setShift] = useState<SwapShift | null>(null);
  const [colleague, setColleague] = useState<string | null>(null);
  const [deciding, setDeciding] = useState(false);

  useEffect(() => {
    let cancelled = false;
    (async () => {
      try {
        const s = await loadSwapShift(shiftId);
        if (cancelled) return;
        setShift(s);
        if (s.swap_requested_to) {
          const name = await findEmployeeName(s.swap_requested_to).catch(() => null);
          if (!cancelled) setColleague(name);
        }
      } catch (e) {
        if (!cancelled) toast.error(serverErrorText(e) ?? 'Gagal memuat shift');
      } finally {
        if (!cancelled) setLoading(false);
      }
    })();
    return () => {
      cancelled = true;
    };
  }, [shiftId]);

  const colleagueName = colleague || 'rekan';
  const pending = shift?.swap_status === 'pending';

  const decide = async (decision: 'approved' | 'rejected') => {
    if (!shift) return;
    let notes: string | null = null;
    if (decision === 'approved') {
      const ok = await confirmDialog({
        title: 'Setujui permintaan tukar?',
        message: `${shift.employee_name ?? '?'} tukar shift ${(shift.work_date ?? '').slice(0, 10)} dengan ${colleagueName}.\nSetelah disetujui, shift langsung pindah ke ${colleagueName}.`,
        confirmLabel: 'Ya, Setujui',
        cancelLabel: 'Batal',
      });
      if (!ok) return;
    } else {
      const reason = await promptDialog({
        title: 'Tolak permintaan tukar?',
        message: 'Berikan alasan singkat — akan tampil di notifikasi ke karyawan.',
        minLength: 3,
        placeholder: 'Contoh: Kedua karyawan dibutuhkan shift itu.',
      });
      if (reason === null) return;
      notes = reason.trim();
    }
    setDeciding(true);
    try {
      await decideSwap(shiftId, decision, notes);
      toast.success(decision === 'approved' ? 'Tukar shift disetujui' : 'Tukar shift ditolak');
      onDecided();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal memproses keputusan');
    } finally {
      setDeciding(false);
    }
  };

  const button = 'rounded-lg px-4 py-2 text-sm font-semibold disabled:opacity-50';
  return (
    <div
      className="fixed inset-0 z-[900] flex items-center justify-center bg-black/60 p-4"
      data-testid="swap-backdrop"
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="swap-review-title"
        className="w-full max-w-md rounded-2xl bg-[var(--surface)] p-6 text-[var(--text)] shadow-2xl"
      >
        <div className="flex items-start gap-3">
          <div className="flex h-10 w-10 items-center justify-center rounded-full bg-sky-100 text-sky-600">
            <ArrowLeftRight size={20} />
          </div>
          <div className="flex-1">
            <h2 id="swap-review-title" className="text-base font-semibold">
              Tinjau Tukar Shift
            </h2>
            <p className="text-sm text-[var(--text2)]">Keputusan kamu langsung memindahkan shift</p>
          </div>
          <button
            type="button"
            aria-label="Tutup"
            onClick={onClose}
            className="rounded-md p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
          >
            <X size={18} />
          </button>
        </div>

        <div className="mt-5 text-sm">
          {loading ? (
            <p className="text-[var(--text2)]">Memuat…</p>
          ) : !shift ? (
            <p className="text-[var(--text2)]">Shift tidak ditemukan.</p>
          ) : (
            <div className="flex flex-col gap-3">
              <div className="rounded-xl bg-[var(--surface2)] p-4">
                <p className="text-xs font-semibold uppercase text-[var(--text3)]">Detail Shift</p>
                <p className="mt-1 font-medium">
                  {shift.employee_name || '?'} → tukar ke {colleagueName}
                </p>
                <p className="text-[var(--text2)]">
                  {dateOf(shift.scheduled_start)} · {timeOf(shift.scheduled_start)}–{timeOf(shift.scheduled_end)}
                </p>
              </div>
              {!pending && (
                <p className="rounded-lg border border-[var(--border-warning)] bg-[var(--bg-warning)] p-3 text-[var(--fg-warning)]">
                  Status swap: {shift.swap_status || '—'}. Sudah diputuskan sebelumnya, tidak bisa diubah lagi.
                </p>
              )}
            </div>
          )}
        </div>

        <div className="mt-6 flex justify-end gap-2">
          <button
            type="button"
            disabled={deciding}
            onClick={onClose}
            className={`${button} text-[var(--text2)] hover:bg-[var(--surface2)]`}
          >
            Tutup
          </button>
          {!loading && shift && pending && (
            <>
              <button
                type="button"
                disabled={deciding}
                onClick={() => void decide('rejected')}
                className={`${button} border border-[var(--danger)] text-[var(--danger)]`}
              >
                Tolak
              </button>
              <button
                type="button"
                disabled={deciding}
                onClick={() => void decide('approved')}
                className={`${button} bg-[var(--accent)] text-white`}
              >
                Setujui
              </button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
