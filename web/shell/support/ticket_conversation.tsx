// One open ticket: its header, the conversation (kept scrolled to the newest message), the
// rating once it is resolved, and the reply field until then.
import { RefreshCw, Send, Sparkles, Star } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { ExternalLink } from '../../ui/external_link';
import { StatusChip } from './status_chip';
import { attachmentAddress, rateTicket, replyToTicket, type Ticket, type TicketMessage } from './support_api';
import { categoryLabel } from './support_labels';
import { shortDateTime } from './ticket_time';

function senderOf(m: TicketMessage): string {
  if (m.sender_type === 'merchant') return 'Anda';
  if (m.sender_type === 'agent') return 'AI CS Quilby';
  return m.sender_name || 'Tim Quilby';
}

function Message({ m }: { m: TicketMessage }) {
  const mine = m.sender_type === 'merchant';
  const agent = m.sender_type === 'agent';
  const tint = mine
    ? 'ml-auto bg-indigo-600 text-white'
    : agent
      ? 'bg-emerald-50 text-[var(--text)] border border-emerald-200'
      : 'bg-[var(--surface2)] text-[var(--text)]';
  const address = m.attachment_url ? attachmentAddress(m.attachment_url) : '';
  return (
    <div data-message={m.sender_type} className={`max-w-[75%] rounded-2xl px-4 py-2 ${tint}`}>
      <p className={`flex items-center gap-1 text-xs ${mine ? 'text-indigo-100' : 'text-[var(--text3)]'}`}>
        {agent && <Sparkles size={12} className="text-emerald-600" />}
        <span className="font-semibold">{senderOf(m)}</span>
        {' · '}
        {shortDateTime(m.created_at)}
      </p>
      <p className="mt-1 whitespace-pre-wrap text-sm">{m.body}</p>
      {address && (
        <div data-attachment-link className="mt-2">
          <ExternalLink href={address} className="block">
            <img src={address} alt="Lampiran" className="max-h-32 rounded-lg border border-[var(--border)]" />
          </ExternalLink>
        </div>
      )}
    </div>
  );
}

function Rating({ ticket, onRated }: { ticket: Ticket; onRated: () => void }) {
  if (ticket.csat_score !== null && ticket.csat_score !== undefined) {
    return (
      <div className="flex items-center gap-2 text-sm" data-csat-score={ticket.csat_score}>
        Penilaian Anda:
        <span className="flex">
          {[1, 2, 3, 4, 5].map((n) => (
            <Star
              key={n}
              size={16}
              className={n <= (ticket.csat_score ?? 0) ? 'fill-amber-400 text-amber-400' : 'text-[var(--text3)]'}
            />
          ))}
        </span>
      </div>
    );
  }
  const rate = async (score: number) => {
    try {
      await rateTicket(ticket.id, score);
      toast.success('Terima kasih atas penilaiannya!');
      onRated();
    } catch {
      toast.error('Gagal mengirim penilaian');
    }
  };
  return (
    <div className="text-sm">
      <p>Seberapa puas Anda dengan penyelesaian ini?</p>
      <div className="mt-1 flex gap-1">
        {[1, 2, 3, 4, 5].map((n) => (
          <button key={n} type="button" aria-label={`${n} bintang`} onClick={() => void rate(n)}>
            <Star size={22} className="text-amber-400" />
          </button>
        ))}
      </div>
    </div>
  );
}

export function TicketConversation({
  ticket,
  onRefresh,
  onReplied,
}: {
  ticket: Ticket;
  onRefresh: () => void;
  onReplied: () => void;
}) {
  const [reply, setReply] = useState('');
  const [sending, setSending] = useState(false);
  const end = useRef<HTMLDivElement>(null);
  const count = ticket.messages.length;

  useEffect(() => {
    end.current?.scrollIntoView?.({ block: 'end' });
  }, [count]);

  const send = async () => {
    const body = reply.trim();
    if (body === '' || sending) return;
    setSending(true);
    try {
      await replyToTicket(ticket.id, body);
      setReply('');
      onReplied();
    } catch {
      toast.error('Gagal mengirim balasan');
    } finally {
      setSending(false);
    }
  };

  const resolved = ticket.status === 'resolved';
  return (
    <div className="flex min-h-0 flex-1 flex-col" data-ticket={ticket.id}>
      <div className="flex items-start gap-3 border-b border-[var(--border)] px-5 py-3">
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <h2 className="truncate font-semibold">{ticket.subject}</h2>
            <StatusChip status={ticket.status} />
          </div>
          <p className="text-xs text-[var(--text3)]">{categoryLabel(ticket.category)}</p>
          {ticket.status === 'escalated' && (
            <p data-escalated className="mt-2 rounded-lg bg-rose-50 px-3 py-2 text-sm text-rose-700">
              Tiket Anda sudah diteruskan ke tim Quilby.
              {ticket.queue_position ? ` Posisi antrian Anda saat ini #${ticket.queue_position}. ` : ' '}
              Kami akan membalas secepatnya di tiket ini.
            </p>
          )}
        </div>
        <button
          type="button"
          onClick={onRefresh}
          className="inline-flex items-center gap-1 rounded-lg border border-[var(--border-default)] px-3 py-1.5 text-sm"
        >
          <RefreshCw size={14} />
          Segarkan
        </button>
      </div>
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto px-5 py-4">
        {ticket.messages.map((m) => (
          <Message key={m.id} m={m} />
        ))}
        <div ref={end} />
      </div>
      <div className="border-t border-[var(--border)] px-5 py-3">
        {resolved ? (
          <Rating ticket={ticket} onRated={onRefresh} />
        ) : (
          <div className="flex gap-2">
            <input
              className="h-10 flex-1 rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 text-sm"
              placeholder="Tulis balasan…"
              value={reply}
              maxLength={5000}
              onChange={(e) => setReply(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter' && !e.shiftKey) {
                  e.preventDefault();
                  void send();
                }
              }}
            />
            <button
              type="button"
              aria-label="Kirim balasan"
              disabled={sending}
              onClick={() => void send()}
              className="flex h-10 w-10 items-center justify-center rounded-lg bg-[var(--accent)] text-white disabled:opacity-60"
            >
              <Send size={16} />
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
