import { WifiOff } from 'lucide-react';
import { useConnectivityStore } from '../cloud/connectivity';

export function OfflineBanner() {
  const isConnected = useConnectivityStore((s) => s.isConnected);
  if (isConnected) return null;
  return (
    <div
      role="status"
      className="flex items-center gap-2 bg-amber-100 px-4 py-2 text-sm font-medium text-amber-900 dark:bg-amber-900/40 dark:text-amber-100"
    >
      <WifiOff size={16} />
      Mode Offline — data tersimpan lokal, sync otomatis saat koneksi kembali
    </div>
  );
}
