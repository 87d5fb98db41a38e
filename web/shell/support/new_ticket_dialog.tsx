// "Buat Tiket Kendala": subject, category, the story and an optional screenshot, uploaded as
// soon as it is chosen.
import { ImagePlus } from 'lucide-react';
import { useState } from 'react';
import toast from 'react-hot-toast';
import { ModalFrame } from '../../ui/modal_frame';
import { attachmentAddress, createTicket, uploadImage } from './support_api';
import { DEFAULT_CATEGORY, TICKET_CATEGORIES } from './support_labels';

export const MAX_SCREENSHOT_BYTES = 5 * 1024 * 1024;
const field = 'w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm';

export function NewTicketDialog({ onClose, onCreated }: { onClose: () => void; onCreated: (id: string) => void }) {
  const [subject, setSubject] = useState('');
  const [category, setCategory] = useState<string>(DEFAULT_CATEGORY);
  const [message, setMessage] = useState('');
  const [attachment, setAttachment] = useState<{ url: string; name: string } | null>(null);
  const [uploading, setUploading] = useState(false);
  const [sending, setSending] = useState(false);

  const attach = async (file: File | undefined) => {
    if (!file) return;
    if (file.size > MAX_SCREENSHOT_BYTES) {
      toast.error('Ukuran maksimal 5MB');
      return;
    }
    setUploading(true);
    try {
      const { url } = await uploadImage(file);
      setAttachment({ url, name: file.name });
    } catch {
      toast.error('Gagal mengunggah gambar');
    } finally {
      setUploading(false);
    }
  };

  const send = async () => {
    if (subject.trim().length < 3 || message.trim().length < 3) {
      toast.error('Judul & deskripsi minimal 3 karakter');
      return;
    }
    setSending(true);
    try {
      const id = await createTicket({
        subject: subject.trim(),
        category,
        message: message.trim(),
        attachment_url: attachment?.url ?? '',
      });
      toast.success('Tiket terkirim — tim & AI CS kami segera membantu.');
      onCreated(id);
    } catch {
      toast.error('Gagal membuat tiket');
    } finally {
      setSending(false);
    }
  };

  return (
    <ModalFrame labelledBy="new-ticket-title" onDismiss={onClose} backdropTestId="new-ticket" size="lg">
      <div className="p-5">
        <h2 id="new-ticket-title" className="text-lg font-semibold">
          Buat Tiket Kendala
        </h2>
        <label className="mt-4 block text-sm font-medium">
          Judul singkat
          <input
            className={`${field} mt-1`}
            maxLength={200}
            placeholder="mis. Struk tidak tercetak setelah update"
            value={subject}
            onChange={(e) => setSubject(e.target.value)}
          />
        </label>
        <label className="mt-3 block text-sm font-medium">
          Kategori
          <select className={`${field} mt-1`} value={category} onChange={(e) => setCategory(e.target.value)}>
            {TICKET_CATEGORIES.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
        <label className="mt-3 block text-sm font-medium">
          Ceritakan kendalanya
          <textarea
            className={`${field} mt-1`}
            rows={5}
            maxLength={5000}
            value={message}
            onChange={(e) => setMessage(e.target.value)}
          />
        </label>
        <div className="mt-3 text-sm font-medium">
          Lampirkan screenshot (opsional)
          {attachment ? (
            <div className="mt-1 flex items-center gap-3" data-attachment>
              <img
                src={attachmentAddress(attachment.url)}
                alt=""
                className="h-14 w-14 rounded-lg border border-[var(--border)] object-cover"
              />
              <span className="min-w-0 flex-1 truncate font-normal text-[var(--text2)]">{attachment.name}</span>
              <button type="button" onClick={() => setAttachment(null)} className="text-[var(--danger)]">
                Hapus
              </button>
            </div>
          ) : (
            <label className="mt-1 flex cursor-pointer items-center gap-2 rounded-lg border border-dashed border-[var(--border-default)] px-3 py-3 font-normal text-[var(--text2)]">
              <ImagePlus size={16} />
              {uploading ? 'Mengunggah…' : 'Pilih gambar (maks 5MB)'}
              <input
                type="file"
                accept="image/*"
                className="sr-only"
                disabled={uploading}
                data-testid="screenshot-input"
                onChange={(e) => {
                  const file = e.target.files?.[0];
                  e.target.value = '';
                  void attach(file);
                }}
              />
            </label>
          )}
        </div>
        <div className="mt-5 flex justify-end gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-lg border border-[var(--border-default)] px-4 py-2 text-sm"
          >
            Batal
          </button>
          <button
            type="button"
            disabled={sending || uploading}
            onClick={() => void send()}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-60"
          >
            {sending ? 'Mengirim…' : 'Kirim Tiket'}
          </button>
        </div>
      </div>
    </ModalFrame>
  );
}
