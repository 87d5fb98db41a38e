import { useState } from 'react';
import toast from 'react-hot-toast';
import { api } from '../../cloud/api';
import { errorText } from '../../cloud/api_errors';

/** The checks in the order the user meets them; null when the change may be sent. */
export function passwordChangeProblem(current: string, fresh: string, confirm: string): string | null {
  if (current === '') return 'Password lama wajib diisi';
  if (fresh.length < 8) return 'Password baru minimal 8 karakter';
  if (fresh === current) return 'Password baru tidak boleh sama dengan password lama';
  if (confirm !== fresh) return 'Konfirmasi password tidak cocok';
  return null;
}

const field =
  'mt-1 w-full rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-3 py-2 text-sm focus:border-[var(--accent)] focus:outline-none';

export function ChangePasswordDialog({ onClose }: { onClose: () => void }) {
  const [current, setCurrent] = useState('');
  const [fresh, setFresh] = useState('');
  const [confirm, setConfirm] = useState('');
  const [saving, setSaving] = useState(false);

  const save = async () => {
    const problem = passwordChangeProblem(current, fresh, confirm);
    if (problem) {
      toast.error(problem);
      return;
    }
    setSaving(true);
    try {
      await api.put('/users/me/password', { current_password: current, new_password: fresh });
      toast.success('Password berhasil diganti. Gunakan password baru untuk login berikutnya.');
      onClose();
    } catch (error) {
      toast.error(errorText(error, 'Gagal ganti password'));
      setSaving(false);
    }
  };

  return (
    <div
      className="fixed inset-0 z-[1000] flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => !saving && e.target === e.currentTarget && onClose()}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="change-password-title"
        className="w-full max-w-md rounded-2xl bg-[var(--surface)] p-6 text-[var(--text)] shadow-2xl"
      >
        <h2 id="change-password-title" className="text-lg font-semibold">
          Ganti Password
        </h2>
        <p className="mt-1 text-sm text-[var(--text2)]">
          Untuk login web &amp; desktop dengan email. PIN mobile/POS terpisah.
        </p>
        <div className="mt-4 space-y-3">
          <label className="block text-sm font-medium">
            Password Lama *
            <input
              type="password"
              autoComplete="current-password"
              value={current}
              onChange={(e) => setCurrent(e.target.value)}
              className={field}
            />
          </label>
          <label className="block text-sm font-medium">
            Password Baru (min 8 karakter) *
            <input
              type="password"
              autoComplete="new-password"
              value={fresh}
              onChange={(e) => setFresh(e.target.value)}
              className={field}
            />
          </label>
          <label className="block text-sm font-medium">
            Konfirmasi Password Baru *
            <input
              type="password"
              autoComplete="new-password"
              value={confirm}
              onChange={(e) => setConfirm(e.target.value)}
              className={field}
            />
          </label>
        </div>
        <div className="mt-6 flex justify-end gap-2">
          <button
            type="button"
            disabled={saving}
            onClick={onClose}
            className="rounded-lg px-4 py-2 text-sm font-medium text-[var(--text2)] hover:bg-[var(--surface2)] disabled:opacity-50"
          >
            Batal
          </button>
          <button
            type="button"
            disabled={saving}
            onClick={() => void save()}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white disabled:opacity-60"
          >
            {saving ? 'Menyimpan…' : 'Ganti Password'}
          </button>
        </div>
      </div>
    </div>
  );
}
