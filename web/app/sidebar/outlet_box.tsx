import { ChevronDown } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useAuthStore } from '../../cloud/auth_store';
import { canViewAllOutlets } from '../../cloud/can_view_all_outlets';
import type { Outlet } from '../../cloud/entities';

function CodeChip({ code }: { code: string }) {
  return (
    <span
      role="button"
      tabIndex={0}
      title={`Kode outlet: ${code} — klik untuk copy`}
      onClick={(e) => {
        e.stopPropagation();
        void navigator.clipboard?.writeText(code).catch(() => undefined);
      }}
      className="shrink-0 rounded bg-[var(--surface2)] px-1.5 py-0.5 font-mono text-[10px] font-semibold text-[var(--text2)]"
    >
      {code}
    </span>
  );
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The selected outlet, and for those who may see every outlet, the switcher. */
export function OutletBox() {
  const outlets = useAuthStore((s) => s.outlets);
  const outletId = useAuthStore((s) => s.outletId);
  const viewAll = useAuthStore((s) => s.viewAllOutlets);
  const user = useAuthStore((s) => s.user);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);

  if (outlets.length === 0) {
    return (
      <div className="mx-3 rounded-lg bg-[var(--bg-warning)] px-3 py-2 text-xs text-[var(--fg-warning)]">
        <p className="font-semibold">Belum ditugaskan ke outlet</p>
        <p>Hubungi pemilik untuk akses.</p>
      </div>
    );
  }

  const selected: Outlet | undefined = outlets.find((o) => o.id === outletId);
  const name = text(selected?.name) || 'Pilih Outlet';
  const code = text(selected?.code);

  if (!canViewAllOutlets(user)) {
    return (
      <div
        className="mx-3 flex items-center gap-2 rounded-lg border border-[var(--border)] px-3 py-2 text-sm"
        data-testid="outlet-box"
      >
        <span className="min-w-0 flex-1 truncate font-medium">{name}</span>
        {code && <CodeChip code={code} />}
      </div>
    );
  }

  return (
    <div ref={box} className="relative mx-3" data-testid="outlet-box">
      <button
        type="button"
        onClick={() => outlets.length > 1 && setOpen((o) => !o)}
        aria-expanded={open}
        className="flex w-full items-center gap-2 rounded-lg border border-[var(--border)] px-3 py-2 text-left text-sm hover:bg-[var(--surface2)]"
      >
        <span className="min-w-0 flex-1 truncate font-medium">{viewAll ? 'Semua Outlet' : name}</span>
        {!viewAll && code && <CodeChip code={code} />}
        {outlets.length > 1 && <ChevronDown size={14} className="shrink-0 text-[var(--text3)]" />}
      </button>
      {open && (
        <ul
          role="listbox"
          className="absolute left-0 right-0 top-full z-50 mt-1 max-h-72 overflow-auto rounded-lg border border-[var(--border)] bg-[var(--surface)] py-1 shadow-xl"
        >
          <li>
            <button
              type="button"
              onClick={() => {
                useAuthStore.getState().setViewAllOutlets(true);
                setOpen(false);
              }}
              className="flex w-full items-center justify-between px-3 py-2 text-left text-sm hover:bg-[var(--surface2)]"
            >
              <span className="font-medium">Semua Outlet</span>
              <span className="text-xs text-[var(--text3)]">gabungan</span>
            </button>
          </li>
          {outlets.map((o) => (
            <li key={o.id}>
              <button
                type="button"
                onClick={() => {
                  useAuthStore.getState().switchOutlet(o.id);
                  setOpen(false);
                }}
                className="w-full px-3 py-2 text-left text-sm hover:bg-[var(--surface2)]"
              >
                <span className="flex items-center gap-2">
                  <span className="min-w-0 flex-1 truncate font-medium">{text(o.name)}</span>
                  <span className="font-mono text-[10px] text-[var(--text3)]">{text(o.code)}</span>
                </span>
                {text(o.city) && <span className="block text-xs text-[var(--text3)]">{text(o.city)}</span>}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
