// The shop's static QRIS image per outlet, which the cashier shows for "QRIS Toko".
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { imageUrl } from '../../cloud/api';
import { errorText } from '../../cloud/api_errors';
import { useAuthStore } from '../../cloud/auth_store';
import { requireApproval } from '../../ui/approval/require_approval';
import { openConfirmModal } from '../../ui/confirm_modal';
import { TabCard } from './controls';
import { deleteShopQris, loadShopQris, type ShopQris, uploadShopQris } from './settings_api';

export const MAX_QRIS_BYTES = 5 * 1024 * 1024;
const NO_IMAGE: ShopQris = { hasQris: false, imageUrl: null };

export function QrisTab() {
  const outlets = useAuthStore((s) => s.outlets);
  const selected = useAuthStore((s) => s.outletId);
  const [outletId, setOutletId] = useState<string>(
    () => outlets.find((o) => o.id === selected)?.id ?? outlets[0]?.id ?? '',
  );
  const [qris, setQris] = useState<ShopQris | null>(null);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const load = async (id: string) => {
    setQris(null);
    try {
      setQris(await loadShopQris(id));
    } catch {
      setQris(NO_IMAGE);
    }
  };

  useEffect(() => {
    if (outletId) void load(outletId);
  }, [outletId]);

  const upload = async (file: File) => {
    if (file.size > MAX_QRIS_BYTES) {
      toast.error('Maks 5MB');
      return;
    }
    if (!(await requireApproval({ surface: 'settings.qris.upload', action: 'mengunggah QRIS toko' }))) return;
    setBusy(true);
    try {
      await uploadShopQris(outletId, file);
      await load(outletId);
      toast.success('QRIS berhasil diupload');
    } catch (e) {
      toast.error(errorText(e, 'Gagal'));
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    const ok = await openConfirmModal({
      title: 'Hapus QRIS Toko?',
      message: 'Gambar QRIS akan dihapus dari sistem. Customer tidak bisa scan QRIS lewat struk lagi.',
      confirmText: 'Ya, hapus',
      tone: 'danger',
    });
    if (!ok) return;
    if (!(await requireApproval({ surface: 'settings.qris.delete', action: 'menghapus QRIS toko' }))) return;
    setBusy(true);
    try {
      await deleteShopQris(outletId);
      await load(outletId);
      toast.success('QRIS dihapus');
    } catch (e) {
      toast.error(errorText(e, 'Gagal hapus QRIS'));
    } finally {
      setBusy(false);
    }
  };

  const pick = () => fileInput.current?.click();
  const button = (label: string, onClick: () => void, danger = false) => (
    <button
      type="button"
      onClick={onClick}
      disabled={busy}
      className={`rounded-lg px-4 py-2 text-sm font-semibold disabled:opacity-50 ${
        danger ? 'border border-red-300 text-red-600' : 'bg-[var(--accent)] text-white'
      }`}
    >
      {label}
    </button>
  );

  return (
    <TabCard title="QRIS Toko" subtitle="Upload gambar QRIS merchant untuk kasir">
      {outlets.length > 1 ? (
        <label className="block max-w-xs">
          <span className="mb-1 block text-xs font-medium text-[var(--text2)]">Outlet</span>
          <select
            aria-label="Outlet"
            value={outletId}
            onChange={(e) => setOutletId(e.target.value)}
            className="h-10 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm"
          >
            {outlets.map((o) => (
              <option key={o.id} value={o.id}>
                {o.name ?? o.code ?? o.id}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <input
        ref={fileInput}
        type="file"
        accept="image/jpeg,image/png,image/webp"
        aria-label="File QRIS"
        className="hidden"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) void upload(file);
        }}
      />
      {qris === null ? (
        <p className="text-sm text-[var(--text2)]">Memuat...</p>
      ) : qris.hasQris && qris.imageUrl ? (
        <div className="space-y-3" data-qris="shown">
          <img src={imageUrl(qris.imageUrl)} alt="QRIS Toko" className="h-56 w-56 rounded-lg border object-contain" />
          <p className="text-sm text-[var(--text2)]">QR ditampilkan di kasir saat bayar QRIS</p>
          <div className="flex gap-2">
            {button('Ganti', pick)}
            {button('Hapus', () => void remove(), true)}
          </div>
        </div>
      ) : (
        <div className="space-y-3" data-qris="none">
          <p className="font-semibold text-[var(--text)]">Belum ada QRIS</p>
          <p className="text-sm text-[var(--text2)]">Upload QRIS dari bank/payment provider</p>
          {button('Upload QRIS', pick)}
        </div>
      )}
    </TabCard>
  );
}
