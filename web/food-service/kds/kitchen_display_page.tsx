// The screen "kds": the outlet's kitchen orders as cards the cooks move forward. The server's
// event stream reloads at once; a 5 s poll keeps the display current when the stream is down.
import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { ChefHat, Maximize, RefreshCw, Volume2, VolumeX } from 'lucide-react';
import { SERVER_ROOT } from '../../cloud/api';
import { useAuthStore } from '../../cloud/auth_store';
import { ORG_ID_KEY, readAccessToken, readKey } from '../../cloud/session_keys';
import { serverErrorText } from '../../shared/approval/approval_api';
import { openConfirmModal } from '../../ui/confirm_modal';
import { PageHeader } from '../../ui/page_header';
import { type ChimeKind, playChime, type SoundSettings, unlockChimeAudio } from './chime';
import {
  formatElapsed,
  type KitchenItem,
  type KitchenOrder,
  kitchenSummary,
  type KitchenSummary,
  listKitchenOrders,
  setItemStatus,
  setOrderStatus,
  TABS,
  type TabId,
} from './kds_api';
import { KitchenEventStream } from './kitchen_event_stream';
import { OrderCard } from './order_card';

const POLL_MS = 5000;
const NEW_ORDER_TOAST = '🔔 Pesanan baru!';
const KINDS: { id: ChimeKind; label: string }[] = [
  { id: 'beep', label: 'Beep' },
  { id: 'chime', label: 'Chime' },
  { id: 'bell', label: 'Bell' },
];

const chip = 'rounded-full px-3 py-1 text-xs font-semibold';
const iconButton =
  'rounded-lg border border-[var(--border-default)] p-2 text-[var(--text2)] hover:bg-[var(--surface2)]';

function SoundPopover({
  sound,
  onChange,
  onTest,
}: {
  sound: SoundSettings;
  onChange(s: SoundSettings): void;
  onTest(s: SoundSettings): void;
}) {
  return (
    <div
      role="dialog"
      aria-label="Pengaturan Suara"
      className="absolute right-0 top-12 z-30 w-64 space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4 text-sm shadow-xl"
    >
      <p className="font-semibold">🔊 Pengaturan Suara</p>
      <label className="flex items-center justify-between">
        Notifikasi
        <input
          type="checkbox"
          role="switch"
          checked={sound.enabled}
          onChange={(e) => onChange({ ...sound, enabled: e.target.checked })}
        />
      </label>
      <label className="block">
        <span className="flex justify-between">
          Volume <span>{sound.volume}%</span>
        </span>
        <input
          type="range"
          min={0}
          max={100}
          value={sound.volume}
          onChange={(e) => onChange({ ...sound, volume: Number(e.target.value) })}
          className="w-full"
        />
      </label>
      <div>
        <p className="mb-1">Jenis Suara</p>
        <div className="flex gap-1">
          {KINDS.map((k) => (
            <button
              key={k.id}
              type="button"
              aria-pressed={sound.kind === k.id}
              onClick={() => {
                const next = { ...sound, kind: k.id };
                onChange(next);
                setTimeout(() => onTest(next), 100);
              }}
              className={`flex-1 rounded-md border px-2 py-1 ${
                sound.kind === k.id
                  ? 'border-[var(--accent)] bg-[var(--accent-light)]'
                  : 'border-[var(--border-default)]'
              }`}
            >
              {k.label}
            </button>
          ))}
        </div>
      </div>
      <button
        type="button"
        onClick={() => onTest(sound)}
        className="w-full rounded-md bg-[var(--accent)] py-1.5 text-white"
      >
        ▶ Test Suara
      </button>
    </div>
  );
}

export function KitchenDisplayPage() {
  const outletId = useAuthStore((s) => s.outletId);
  const [tab, setTab] = useState<TabId>('active');
  const [orders, setOrders] = useState<KitchenOrder[]>([]);
  const [summary, setSummary] = useState<KitchenSummary | null>(null);
  const [pushed, setPushed] = useState(false);
  const [sound, setSound] = useState<SoundSettings>({ enabled: true, volume: 80, kind: 'chime' });
  const [soundOpen, setSoundOpen] = useState(false);

  const soundRef = useRef(sound);
  soundRef.current = sound;
  const tabRef = useRef(tab);
  tabRef.current = tab;
  // The list length of the last load; -1 until the first load of a tab or outlet.
  const lastLength = useRef(-1);
  // Answers for an earlier tab or outlet are dropped.
  const generation = useRef(0);

  const announce = useCallback(() => {
    void playChime(soundRef.current);
    toast(NEW_ORDER_TOAST, { duration: 2000 });
  }, []);

  const reload = useCallback(async () => {
    if (!outletId) return;
    const asked = generation.current;
    const status = TABS.find((t) => t.id === tabRef.current)?.status ?? '';
    try {
      const list = await listKitchenOrders(status);
      if (asked !== generation.current) return;
      if (lastLength.current >= 0 && list.length > lastLength.current) announce();
      lastLength.current = list.length;
      setOrders(list);
    } catch {
      // Keeps what is shown.
    }
    try {
      const s = await kitchenSummary();
      if (asked === generation.current) setSummary(s);
    } catch {
      // Keeps what is shown.
    }
  }, [outletId, announce]);

  useEffect(() => {
    generation.current += 1;
    lastLength.current = -1;
    setOrders([]);
    setSummary(null);
    void reload();
    const poll = setInterval(() => void reload(), POLL_MS);
    return () => clearInterval(poll);
  }, [reload, tab]);

  useEffect(() => {
    // The first tap or key on the page lets the chime sound from then on.
    document.addEventListener('pointerdown', unlockChimeAudio, true);
    document.addEventListener('keydown', unlockChimeAudio, true);
    return () => {
      document.removeEventListener('pointerdown', unlockChimeAudio, true);
      document.removeEventListener('keydown', unlockChimeAudio, true);
    };
  }, []);

  const reloadRef = useRef(reload);
  reloadRef.current = reload;
  useEffect(() => {
    if (!outletId || !readAccessToken()) return;
    const stream = new KitchenEventStream({
      url: `${SERVER_ROOT}/api/v1/kds/stream`,
      token: readAccessToken,
      orgId: readKey(ORG_ID_KEY),
      outletId,
      onConnected: () => setPushed(true),
      onDisconnected: () => setPushed(false),
      onEvent: (event) => {
        if (event.type === 'kds.order.created') announce();
        void reloadRef.current();
      },
    });
    stream.start();
    return () => {
      stream.stop();
      setPushed(false);
    };
  }, [outletId, announce]);

  const step = async (write: () => Promise<unknown>) => {
    try {
      await write();
    } catch (e) {
      toast.error(serverErrorText(e) ?? 'Gagal');
    }
    await reload();
  };
  const onItemStep = (item: KitchenItem, status: string) => void step(() => setItemStatus(item.id, status));
  const onOrderStep = (order: KitchenOrder, status: string) => void step(() => setOrderStatus(order.id, status));
  const onCancel = async (order: KitchenOrder) => {
    const ok = await openConfirmModal({
      title: 'Batalkan pesanan?',
      message: 'Pesanan tidak akan disajikan dan tidak akan masuk laporan penjualan hari ini.',
      confirmText: 'Ya, Batalkan',
      tone: 'danger',
    });
    if (ok) await step(() => setOrderStatus(order.id, 'cancelled'));
  };

  const toggleFullScreen = () => {
    if (document.fullscreenElement) void document.exitFullscreen?.().catch(() => undefined);
    else void document.documentElement.requestFullscreen?.().catch(() => undefined);
  };

  return (
    <div className="flex min-h-full flex-col" data-screen="kds">
      <PageHeader
        icon={<ChefHat size={20} />}
        title="KDS"
        subtitle={pushed ? 'Realtime · push instan' : 'Polling 5s · push terputus'}
        actions={
          <div className="relative flex items-center gap-2">
            <button
              type="button"
              aria-label="Notifikasi Suara"
              title="Notifikasi Suara"
              className={iconButton}
              onClick={() => {
                setSoundOpen((o) => !o);
                void playChime(sound);
              }}
            >
              {sound.enabled ? <Volume2 size={18} /> : <VolumeX size={18} />}
            </button>
            {soundOpen && <SoundPopover sound={sound} onChange={setSound} onTest={(s) => void playChime(s)} />}
            <button
              type="button"
              aria-label="Layar penuh"
              title="Layar penuh"
              className={iconButton}
              onClick={toggleFullScreen}
            >
              <Maximize size={18} />
            </button>
            <button
              type="button"
              aria-label="Muat ulang"
              title="Muat ulang"
              className={iconButton}
              onClick={() => void reload()}
            >
              <RefreshCw size={18} />
            </button>
          </div>
        }
      />
      <div className="flex flex-wrap items-center gap-2 border-b border-[var(--border)] px-6 py-3">
        {summary && (
          <div className="flex flex-wrap gap-2" data-testid="kds-summary">
            <span className={`${chip} bg-amber-100 text-amber-800`}>{summary.pending} Tunggu</span>
            <span className={`${chip} bg-sky-100 text-sky-800`}>{summary.preparing} Proses</span>
            <span className={`${chip} bg-emerald-100 text-emerald-800`}>{summary.ready} Siap</span>
            <span className={`${chip} bg-neutral-200 text-neutral-700`}>{summary.served} Saji</span>
            {summary.avg_prep_sec > 0 && (
              <span className={`${chip} bg-[var(--surface2)]`}>⏱ {formatElapsed(summary.avg_prep_sec)}</span>
            )}
          </div>
        )}
        <div className="ml-auto flex gap-1" role="tablist">
          {TABS.map((t) => (
            <button
              key={t.id}
              type="button"
              role="tab"
              aria-selected={tab === t.id}
              onClick={() => setTab(t.id)}
              className={`rounded-lg px-3 py-1.5 text-sm font-medium ${
                tab === t.id ? 'bg-[var(--accent)] text-white' : 'bg-[var(--surface2)] text-[var(--text2)]'
              }`}
            >
              {t.label}
            </button>
          ))}
        </div>
      </div>
      <div className="grid gap-4 p-6 sm:grid-cols-2 xl:grid-cols-3 2xl:grid-cols-4">
        {orders.map((o) => (
          <OrderCard
            key={o.id}
            order={o}
            onItemStep={onItemStep}
            onOrderStep={onOrderStep}
            onCancel={(x) => void onCancel(x)}
          />
        ))}
      </div>
    </div>
  );
}
