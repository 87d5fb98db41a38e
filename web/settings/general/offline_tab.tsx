// The device's side of offline work: the connection and the sync state, the device id, the
// local store's figures, a sync on demand and a full download again.
import { useEffect, useState, type ReactNode } from 'react';
import toast from 'react-hot-toast';
import { useConnectivityStore } from '../../cloud/connectivity';
import { refreshDbStats, reseed, syncNow, type SyncStatus, useDbStatsStore, useSyncStore } from '../../local-data';
import { requireApproval } from '../../ui/approval/require_approval';
import { openConfirmModal } from '../../ui/confirm_modal';
import { TabCard } from './controls';

export function syncStatusLabel(isConnected: boolean, status: SyncStatus, pending: number): string {
  if (!isConnected) return 'Offline';
  switch (status) {
    case 'idle':
      return 'Idle';
    case 'synced':
      return 'Tersinkron';
    case 'pending':
      return `${pending} Pending`;
    case 'pushing':
      return 'Mengunggah...';
    case 'pulling':
      return 'Mengunduh...';
    case 'error':
      return 'Error';
    case 'offline':
      return 'Offline';
  }
}

const timeText = (ms: number | null) => (ms === null ? 'Belum pernah' : new Date(ms).toLocaleString('id-ID'));

function Line({ label, children, name }: { label: string; children: ReactNode; name: string }) {
  return (
    <div className="flex items-center justify-between gap-3 text-sm">
      <span className="text-[var(--text2)]">{label}</span>
      <span data-figure={name} className="font-medium text-[var(--text)]">
        {children}
      </span>
    </div>
  );
}

function Panel({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="space-y-2 rounded-lg border border-[var(--border)] p-4">
      <h3 className="text-sm font-semibold text-[var(--text)]">{title}</h3>
      {children}
    </div>
  );
}

export function OfflineTab() {
  const isConnected = useConnectivityStore((s) => s.isConnected);
  const sync = useSyncStore();
  const stats = useDbStatsStore();
  const [syncing, setSyncing] = useState(false);
  const [reseeding, setReseeding] = useState(false);

  useEffect(() => {
    void refreshDbStats();
  }, []);

  const syncNowClicked = async () => {
    setSyncing(true);
    try {
      await syncNow();
      if (useSyncStore.getState().status === 'error') toast.error('Sync gagal');
      else toast.success('Sync selesai');
    } catch {
      toast.error('Sync gagal');
    } finally {
      setSyncing(false);
    }
  };

  const reseedClicked = async () => {
    const ok = await openConfirmModal({
      title: 'Re-seed seluruh data?',
      message:
        'Semua data lokal akan diunduh ulang dari server. Proses bisa makan waktu beberapa menit tergantung jumlah data.',
      confirmText: 'Ya, lanjutkan',
      tone: 'warning',
    });
    if (!ok) return;
    if (!(await requireApproval({ surface: 'settings.offline.reseed', action: 'sync ulang seluruh data' }))) return;
    setReseeding(true);
    try {
      await reseed();
      toast.success('Re-seed selesai');
    } catch {
      toast.error('Re-seed gagal');
    } finally {
      setReseeding(false);
      void refreshDbStats();
    }
  };

  const checkStorage = async () => {
    await refreshDbStats();
    toast.success('Storage dicek');
  };

  const button = (label: string, onClick: () => void, disabled = false) => (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm font-medium disabled:opacity-50"
    >
      {label}
    </button>
  );

  return (
    <TabCard title="Offline & Sync" subtitle="Status sync, device, storage">
      <Panel title="Status Koneksi">
        <Line label="Koneksi" name="connection">
          <span className={isConnected ? 'text-green-600' : 'text-red-600'}>{isConnected ? 'Online' : 'Offline'}</span>
        </Line>
        <Line label="Status Sync" name="sync-status">
          {syncStatusLabel(isConnected, sync.status, sync.pendingChanges)}
        </Line>
        <Line label="Sync Terakhir" name="last-sync">
          {timeText(sync.lastSyncAt)}
        </Line>
        <Line label="Perubahan Tertunda" name="pending">
          <span className={sync.pendingChanges > 0 ? 'text-amber-600' : ''}>{sync.pendingChanges}</span>
        </Line>
        {sync.errorMessage ? (
          <p role="alert" className="text-xs text-red-600">
            {sync.errorMessage}
          </p>
        ) : null}
      </Panel>
      <Panel title="Info Device">
        <Line label="Device ID" name="device-id">
          <span className="font-mono text-xs">{sync.deviceId ?? 'Belum terdaftar'}</span>
        </Line>
      </Panel>
      <Panel title="Penyimpanan Lokal">
        <Line label="Ukuran DB" name="db-size">
          {stats.dbSizeMB} MB
        </Line>
        <Line label="Total Records" name="total-records">
          {stats.totalRecords}
        </Line>
        <Line label="Pending Sync" name="pending-sync">
          {stats.pendingChanges}
        </Line>
        {stats.lastChecked !== null ? (
          <p className="text-xs text-[var(--text3)]">Dicek: {new Date(stats.lastChecked).toLocaleString('id-ID')}</p>
        ) : null}
      </Panel>
      <div className="flex flex-wrap gap-2">
        {button(syncing ? 'Menyinkronkan...' : 'Sync Sekarang', () => void syncNowClicked(), syncing || !isConnected)}
        {button(reseeding ? 'Mengunduh...' : 'Sync Ulang Data', () => void reseedClicked(), reseeding)}
        {button('Cek Storage', () => void checkStorage())}
      </div>
    </TabCard>
  );
}
