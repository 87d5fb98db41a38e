import { Check, Copy, KeyRound } from 'lucide-react';
import { useEffect, useState, type CSSProperties } from 'react';
import { CompanyCodePinDialog } from './company_code_pin_dialog';

export const UNLOCK_KEY = 'company_code_unlocked_until';
export const REVEAL_MS = 30_000;

function storedUntil(): number {
  try {
    const value = Number(sessionStorage.getItem(UNLOCK_KEY));
    return Number.isFinite(value) ? value : 0;
  } catch {
    return 0;
  }
}

/** The organisation code behind the user's own PIN, shown for 30 seconds at a time. */
export function CompanyCodeReveal({ orgSlug, style }: { orgSlug: string; style?: CSSProperties }) {
  const [until, setUntil] = useState(() => (storedUntil() > Date.now() ? storedUntil() : 0));
  const [now, setNow] = useState(() => Date.now());
  const [asking, setAsking] = useState(false);
  const [copied, setCopied] = useState(false);
  const revealed = until > now;

  useEffect(() => {
    if (until === 0) return;
    const tick = setInterval(() => setNow(Date.now()), 1_000);
    const hide = setTimeout(
      () => {
        try {
          sessionStorage.removeItem(UNLOCK_KEY);
        } catch {
          // Nothing stored.
        }
        setUntil(0);
        setNow(Date.now());
      },
      Math.max(0, until - Date.now()) + 200,
    );
    return () => {
      clearInterval(tick);
      clearTimeout(hide);
    };
  }, [until]);

  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 1_500);
    return () => clearTimeout(t);
  }, [copied]);

  const unlocked = () => {
    const next = Date.now() + REVEAL_MS;
    try {
      sessionStorage.setItem(UNLOCK_KEY, String(next));
    } catch {
      // Shown until the 30 s end even so.
    }
    setAsking(false);
    setNow(Date.now());
    setUntil(next);
  };

  if (revealed) {
    const seconds = Math.ceil((until - now) / 1_000);
    return (
      <button
        type="button"
        style={style}
        title={`Klik untuk copy · auto-sembunyi dalam ${seconds}s`}
        onClick={() => {
          void navigator.clipboard?.writeText(orgSlug).then(
            () => setCopied(true),
            () => undefined,
          );
        }}
        className="flex w-full items-center gap-2 rounded-lg border border-[var(--accent)] bg-[var(--accent-light)] px-3 py-2 text-xs font-semibold text-[var(--accent)]"
      >
        <span>PIN:</span>
        <span className="min-w-0 flex-1 truncate text-left font-mono" data-testid="company-code">
          {orgSlug}
        </span>
        {copied ? <Check size={14} /> : <Copy size={14} />}
        <span className="tabular-nums">{seconds}s</span>
      </button>
    );
  }

  return (
    <>
      <button
        type="button"
        style={style}
        title="Klik untuk membuka kode perusahaan — butuh verifikasi PIN"
        onClick={() => setAsking(true)}
        className="flex w-full items-center gap-2 rounded-lg border border-dashed border-[var(--border-strong)] px-3 py-2 text-xs font-medium text-[var(--text2)] hover:bg-[var(--surface2)]"
      >
        <KeyRound size={14} />
        Kode Perusahaan
      </button>
      {asking && <CompanyCodePinDialog onClose={() => setAsking(false)} onUnlocked={unlocked} />}
    </>
  );
}
