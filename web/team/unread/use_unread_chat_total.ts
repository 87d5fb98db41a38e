// The number of unread team-chat messages, for the sidebar's badge: asked at start, every
// minute, and shortly after a realtime event that can change it (a burst asks once).
import { useEffect, useState } from 'react';
import { api } from '../../cloud/api';
import { WS_URL } from '../../cloud/base_url';
import { subscribeRealtime } from '../../cloud/realtime';
import { useAuthStore } from '../../cloud/auth_store';

export const UNREAD_POLL_MS = 60_000;
export const UNREAD_EVENT_DEBOUNCE_MS = 500;
const COUNTING_EVENTS = new Set(['message.created', 'message.deleted', 'room.read']);

export function useUnreadChatTotal(): { total: number } {
  const token = useAuthStore((s) => s.token);
  const [total, setTotal] = useState(0);

  useEffect(() => {
    if (!token) {
      setTotal(0);
      return;
    }
    let live = true;
    const fetchTotal = async () => {
      try {
        const res = await api.get<{ total?: unknown }>('/comms/rooms/unread-summary');
        const value = Number(res.data?.total ?? 0);
        if (live) setTotal(Number.isFinite(value) ? value : 0);
      } catch {
        // The previous number stands.
      }
    };
    void fetchTotal();
    const poll = setInterval(() => void fetchTotal(), UNREAD_POLL_MS);
    let pending: ReturnType<typeof setTimeout> | null = null;
    const handle = subscribeRealtime({
      url: WS_URL,
      token,
      onEvent: (event) => {
        if (!COUNTING_EVENTS.has(String(event.type))) return;
        if (pending !== null) clearTimeout(pending);
        pending = setTimeout(() => {
          pending = null;
          void fetchTotal();
        }, UNREAD_EVENT_DEBOUNCE_MS);
      },
    });
    handle.connect();
    return () => {
      live = false;
      clearInterval(poll);
      if (pending !== null) clearTimeout(pending);
      handle.close();
    };
  }, [token]);

  return { total };
}
