// The screen "support": the organisation's tickets on the left, the open conversation on the
// right, fetched again every 8 s while it is open.
import { LifeBuoy, Plus } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { PageHeader } from '../../ui/page_header';
import { NewTicketDialog } from './new_ticket_dialog';
import { StatusChip } from './status_chip';
import { getTicket, listTickets, type Ticket, type TicketSummary } from './support_api';
import { categoryLabel } from './support_labels';
import { TicketConversation } from './ticket_conversation';
import { shortDateTime } from './ticket_time';

export const TICKET_POLL_MS = 8_000;

export function SupportPage() {
  const [tickets, setTickets] = useState<TicketSummary[]>([]);
  const [loading, setLoading] = useState(true);
  const [openId, setOpenId] = useState<string | null>(null);
  const [ticket, setTicket] = useState<Ticket | null>(null);
  const [creating, setCreating] = useState(false);
  // Read when an answer arrives: one for a ticket no longer open is dropped.
  const shown = useRef<string | null>(null);

  const loadList = useCallback(async () => {
    try {
      setTickets(await listTickets());
    } catch {
      toast.error('Gagal memuat tiket');
    } finally {
      setLoading(false);
    }
  }, []);

  const fetchTicket = useCallback(async (id: string, quiet: boolean) => {
    try {
      const t = await getTicket(id);
      if (shown.current === id) setTicket(t);
    } catch {
      if (!quiet && shown.current === id) toast.error('Gagal membuka tiket');
    }
  }, []);

  const open = useCallback(
    (id: string) => {
      shown.current = id;
      setOpenId(id);
      setTicket(null);
      setTickets((list) => list.map((t) => (t.id === id ? { ...t, unread_for_merchant: false } : t)));
      void fetchTicket(id, false);
    },
    [fetchTicket],
  );

  useEffect(() => {
    void loadList();
  }, [loadList]);

  useEffect(() => {
    if (!openId) return;
    const timer = setInterval(() => void fetchTicket(openId, true), TICKET_POLL_MS);
    return () => clearInterval(timer);
  }, [openId, fetchTicket]);

  useEffect(
    () => () => {
      shown.current = null;
    },
    [],
  );

  return (
    <div className="flex h-full min-h-full flex-col" data-screen="support">
      <PageHeader
        icon={<LifeBuoy size={20} />}
        title="Lapor Kendala / Customer Service"
        subtitle="Laporkan masalah ke tim Quilby — dibantu AI CS 24/7, balasan muncul di sini."
        actions={
          <button
            type="button"
            onClick={() => setCreating(true)}
            className="inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-2 text-sm font-semibold text-white"
          >
            <Plus size={16} />
            Buat Tiket
          </button>
        }
      />
      <div className="flex min-h-0 flex-1">
        <aside className="w-80 shrink-0 overflow-y-auto border-r border-[var(--border)]" data-ticket-list>
          {loading ? (
            <p className="p-5 text-sm text-[var(--text2)]">Memuat…</p>
          ) : tickets.length === 0 ? (
            <div className="p-5 text-center text-sm text-[var(--text2)]">
              <p className="font-semibold">Belum ada tiket</p>
              <p className="mt-1">Klik &quot;Buat Tiket&quot; untuk melaporkan kendala pertama Anda.</p>
            </div>
          ) : (
            tickets.map((t) => (
              <button
                key={t.id}
                type="button"
                data-ticket-row={t.id}
                onClick={() => open(t.id)}
                className={`block w-full border-b border-[var(--border)] px-4 py-3 text-left hover:bg-[var(--surface2)] ${openId === t.id ? 'bg-[var(--accent-light)]' : ''}`}
              >
                <span className="flex items-center gap-2">
                  <span className="min-w-0 flex-1 truncate text-sm font-semibold">{t.subject}</span>
                  {t.unread_for_merchant && (
                    <span data-unread aria-label="Belum dibaca" className="h-2 w-2 shrink-0 rounded-full bg-red-500" />
                  )}
                  <StatusChip status={t.status} />
                </span>
                <span className="mt-0.5 block text-xs text-[var(--text2)]">{categoryLabel(t.category)}</span>
                <span className="block text-xs text-[var(--text3)]">
                  {shortDateTime(t.last_message_at)} · {t.message_count} pesan
                </span>
              </button>
            ))
          )}
        </aside>
        <section className="flex min-w-0 flex-1 flex-col">
          {ticket && ticket.id === openId ? (
            <TicketConversation
              ticket={ticket}
              onRefresh={() => void fetchTicket(ticket.id, true)}
              onReplied={() => {
                void fetchTicket(ticket.id, true);
                void loadList();
              }}
            />
          ) : openId ? (
            <p className="p-10 text-center text-sm text-[var(--text2)]">Memuat…</p>
          ) : (
            <p className="p-10 text-center text-sm text-[var(--text2)]">
              Pilih tiket di kiri untuk melihat &amp; membalas percakapan.
            </p>
          )}
        </section>
      </div>
      {creating && (
        <NewTicketDialog
          onClose={() => setCreating(false)}
          onCreated={(id) => {
            setCreating(false);
            void loadList().then(() => open(id));
          }}
        />
      )}
    </div>
  );
}
