// The screen "stockTransfer": the transfer list and one transfer's detail, both reloaded
// without a loading state when the server announces a change of any transfer.
import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useAuthStore } from '../../cloud/auth_store';
import { errorText } from '../../cloud/api_errors';
import { WS_URL } from '../../cloud/base_url';
import type { Outlet } from '../../cloud/entities';
import { subscribeRealtime } from '../../cloud/realtime';
import { listOutlets } from '../catalogue_api';
import { NewTransferDialog } from './new_transfer_dialog';
import { listTransfers, type StockTransfer } from './transfer_api';
import { TransferDetail } from './transfer_detail';
import { type Direction, TransferList } from './transfer_list';

const CHANGED = 'stock_transfer.changed';

/** Counts the announced transfer changes while the screen is open. */
function useTransferChanges(): number {
  const token = useAuthStore((s) => s.token);
  const [changes, setChanges] = useState(0);
  useEffect(() => {
    if (!token) return;
    const handle = subscribeRealtime({
      url: WS_URL,
      token,
      onEvent: (event) => {
        if (event.type === CHANGED) setChanges((n) => n + 1);
      },
    });
    handle.connect();
    return () => handle.close();
  }, [token]);
  return changes;
}

export function StockTransferPage() {
  const changes = useTransferChanges();
  const [openId, setOpenId] = useState<string | null>(null);
  const [outlets, setOutlets] = useState<Outlet[]>([]);
  const [creating, setCreating] = useState(false);
  const [direction, setDirection] = useState<Direction>('');
  const [status, setStatus] = useState('');
  const [transfers, setTransfers] = useState<StockTransfer[]>([]);
  const [loading, setLoading] = useState(true);
  const [serial, setSerial] = useState(0);

  useEffect(() => {
    listOutlets()
      .then(setOutlets)
      .catch(() => undefined);
  }, []);

  // A filter change or a refresh shows the loading state; an announced change does not. Only
  // the latest request's answer is shown.
  const latest = useRef(0);
  const load = useCallback(
    async (silent: boolean) => {
      const mine = ++latest.current;
      if (!silent) setLoading(true);
      try {
        const list = await listTransfers(status, direction);
        if (mine === latest.current) setTransfers(list);
      } catch (error) {
        if (!silent && mine === latest.current) toast.error(errorText(error, 'Gagal memuat transfer'));
      } finally {
        if (mine === latest.current) setLoading(false);
      }
    },
    [status, direction],
  );

  useEffect(() => {
    if (openId === null) void load(false);
  }, [load, serial, openId]);

  const seen = useRef(changes);
  useEffect(() => {
    if (changes === seen.current) return;
    seen.current = changes;
    if (openId === null) void load(true);
  }, [changes, load, openId]);

  const back = useCallback(() => setOpenId(null), []);

  return (
    <>
      {openId === null ? (
        <TransferList
          transfers={transfers}
          loading={loading}
          direction={direction}
          status={status}
          onDirection={setDirection}
          onStatus={setStatus}
          onRefresh={() => setSerial((n) => n + 1)}
          onNew={() => setCreating(true)}
          onOpen={setOpenId}
        />
      ) : (
        <TransferDetail key={openId} id={openId} events={changes} onBack={back} />
      )}
      {creating && (
        <NewTransferDialog
          outlets={outlets}
          onClose={() => setCreating(false)}
          onCreated={(id) => {
            setCreating(false);
            setOpenId(id);
          }}
        />
      )}
    </>
  );
}
