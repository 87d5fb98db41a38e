import { useCallback, useEffect, useRef, useState } from 'react';
import { Bell, CheckCheck } from 'lucide-react';
import { useScreenStore } from '../shared/screen_store';
import { useChatRoomStore } from './chat_room_store';
import { formatRelativeTime, notificationIcon, REVIEWABLE_KINDS } from './notification_look';
import {
  loadNotifications,
  loadUnreadCount,
  markAllNotificationsRead,
  markNotificationRead,
  type WfmNotification,
} from './notifications_api';
import { ShiftSwapReviewModal } from './shift_swap_review_modal';

export const NOTIFICATION_COUNT_POLL_MS = 30_000;
export const LEAVE_REVIEW_KEY = 'wfm.leave.reviewRequestId';

/** The workforce inbox at the right end of every page header. */
export function NotificationBell() {
  const [items, setItems] = useState<WfmNotification[]>([]);
  const [unread, setUnread] = useState(0);
  const [open, setOpen] = useState(false);
  const [markingAll, setMarkingAll] = useState(false);
  const [reviewShiftId, setReviewShiftId] = useState<string | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const mounted = useRef(true);
  // Rises at every read mark, so an answer asked for before a mark cannot undo it.
  const marks = useRef(0);

  const reload = useCallback(async (): Promise<void> => {
    const asked = marks.current;
    try {
      const { data, unreadCount } = await loadNotifications();
      if (!mounted.current) return;
      if (asked !== marks.current) return reload();
      setItems(data);
      setUnread(unreadCount);
    } catch {
      // The bell keeps what it had.
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void reload();
    const timer = setInterval(() => {
      if (document.visibilityState !== 'visible') return;
      const asked = marks.current;
      loadUnreadCount().then(
        (n) => mounted.current && asked === marks.current && setUnread(n),
        () => undefined,
      );
    }, NOTIFICATION_COUNT_POLL_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
    };
  }, [reload]);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (!rootRef.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && setOpen(false);
    document.addEventListener('mousedown', onDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const toggle = () => {
    const next = !open;
    setOpen(next);
    if (next) void reload();
  };

  const markRead = async (n: WfmNotification) => {
    marks.current += 1;
    try {
      await markNotificationRead(n.id);
    } catch {
      return;
    } finally {
      marks.current += 1;
    }
    if (!mounted.current) return;
    const now = new Date().toISOString();
    setItems((list) => list.map((x) => (x.id === n.id ? { ...x, read_at: x.read_at ?? now } : x)));
    setUnread((c) => Math.max(0, c - 1));
  };

  const markAll = async () => {
    setMarkingAll(true);
    marks.current += 1;
    try {
      await markAllNotificationsRead();
      marks.current += 1;
      if (!mounted.current) return;
      const now = new Date().toISOString();
      setItems((list) => list.map((x) => (x.read_at ? x : { ...x, read_at: now })));
      setUnread(0);
    } catch {
      // Left as it was.
    } finally {
      if (mounted.current) setMarkingAll(false);
    }
  };

  const review = (n: WfmNotification) => {
    if (!n.read_at) void markRead(n);
    setOpen(false);
    const ref = n.ref_id ?? '';
    if (n.kind === 'swap_requested') {
      setReviewShiftId(ref);
    } else if (n.kind === 'chat_mention') {
      useChatRoomStore.getState().setActiveRoomId(ref);
      useScreenStore.getState().setScreen('chatRoom');
    } else if (n.kind === 'data_deletion_requested') {
      useScreenStore.getState().setScreen('dataRequests');
    } else {
      try {
        sessionStorage.setItem(LEAVE_REVIEW_KEY, ref);
      } catch {
        // The leave page then simply opens without a request in focus.
      }
      useScreenStore.getState().setScreen('wfmLeave');
    }
  };

  return (
    <div ref={rootRef} className="relative">
      <button
        type="button"
        aria-label="Notifikasi"
        title={unread > 0 ? `${unread} notifikasi baru` : 'Tidak ada notifikasi baru'}
        aria-expanded={open}
        onClick={toggle}
        className="relative flex h-10 w-10 items-center justify-center rounded-xl border border-[var(--border)] bg-[var(--surface)] text-[var(--text2)] hover:bg-[var(--surface2)]"
      >
        <Bell size={18} />
        {unread > 0 && (
          <span
            data-testid="notification-badge"
            className="absolute -right-1 -top-1 min-w-5 rounded-full bg-red-500 px-1 text-center text-[10px] font-bold leading-5 text-white"
          >
            {unread > 99 ? '99+' : unread}
          </span>
        )}
      </button>

      {open && (
        <div
          role="region"
          aria-label="Daftar notifikasi"
          className="absolute right-0 top-12 z-50 flex max-h-[480px] w-96 flex-col overflow-hidden rounded-2xl border border-[var(--border)] bg-[var(--surface)] shadow-2xl"
        >
          <div className="flex items-center justify-between border-b border-[var(--border)] px-4 py-3">
            <p className="text-sm font-semibold text-[var(--text)]">
              Notifikasi
              {unread > 0 && <span className="ml-1 font-normal text-[var(--text2)]">({unread} belum dibaca)</span>}
            </p>
            {unread > 0 && (
              <button
                type="button"
                disabled={markingAll}
                onClick={() => void markAll()}
                className="inline-flex items-center gap-1 text-xs font-semibold text-[var(--accent)] hover:underline disabled:opacity-50"
              >
                <CheckCheck size={14} />
                Tandai semua dibaca
              </button>
            )}
          </div>
          <ul className="flex-1 overflow-y-auto">
            {items.length === 0 && (
              <li className="px-4 py-8 text-center text-sm text-[var(--text3)]">Belum ada notifikasi.</li>
            )}
            {items.map((n) => {
              const look = notificationIcon(n.kind);
              const Icon = look.icon;
              return (
                <li
                  key={n.id}
                  data-testid="notification-row"
                  data-unread={n.read_at ? undefined : true}
                  className={`flex gap-3 border-b border-[var(--border)] px-4 py-3 ${n.read_at ? '' : 'bg-sky-50 dark:bg-sky-950/30'}`}
                >
                  <Icon size={18} data-icon={look.name} className={`mt-0.5 shrink-0 ${look.colour}`} />
                  <div className="min-w-0 flex-1">
                    <div className="flex items-center gap-2">
                      <p className="truncate text-sm font-medium text-[var(--text)]">{n.title}</p>
                      {!n.read_at && <span aria-hidden="true" className="h-2 w-2 shrink-0 rounded-full bg-blue-500" />}
                    </div>
                    {n.body && <p className="line-clamp-2 text-xs text-[var(--text2)]">{n.body}</p>}
                    <div className="mt-1 flex flex-wrap items-center gap-2 text-xs text-[var(--text3)]">
                      <span>{formatRelativeTime(n.created_at)}</span>
                      {n.actionable === false && (
                        <span className="rounded bg-[var(--surface2)] px-1.5 py-0.5 text-[10px] font-semibold">
                          Info
                        </span>
                      )}
                      {!n.read_at && (
                        <button
                          type="button"
                          onClick={() => void markRead(n)}
                          className="font-semibold text-[var(--text2)] hover:underline"
                        >
                          Sudah baca
                        </button>
                      )}
                      {REVIEWABLE_KINDS.includes(n.kind) && (
                        <button
                          type="button"
                          onClick={() => review(n)}
                          className="font-semibold text-[var(--accent)] hover:underline"
                        >
                          Tinjau
                        </button>
                      )}
                    </div>
                  </div>
                </li>
              );
            })}
          </ul>
        </div>
      )}

      {reviewShiftId !== null && (
        <ShiftSwapReviewModal
          shiftId={reviewShiftId}
          onClose={() => setReviewShiftId(null)}
          onDecided={() => {
            setReviewShiftId(null);
            void reload();
          }}
        />
      )}
    </div>
  );
}
