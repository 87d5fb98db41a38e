// The screen "changelog": the product's releases and their changes, newest first, as the
// cloud service publishes them.
import { Sparkles } from 'lucide-react';
import { useEffect, useState } from 'react';
import { api } from '../../cloud/api';
import { PageHeader } from '../../ui/page_header';
import { releaseDate } from './changelog_dates';

interface Change {
  type: string;
  text: string;
}

interface Release {
  title: string;
  date: string;
  changes: Change[];
}

const TYPES: Record<string, { label: string; className: string }> = {
  baru: { label: 'Baru', className: 'bg-green-100 text-green-700' },
  peningkatan: { label: 'Peningkatan', className: 'bg-blue-100 text-blue-700' },
  perbaikan: { label: 'Perbaikan', className: 'bg-gray-100 text-gray-700' },
};

/** Any other type is shown as a fix. */
export function changeType(type: string) {
  return Object.hasOwn(TYPES, type) ? TYPES[type] : TYPES.perbaikan;
}

function releasesOf(data: unknown): Release[] {
  const list = (data as { releases?: unknown } | null)?.releases;
  if (!Array.isArray(list)) return [];
  return list.map((r: Partial<Release>) => ({
    title: String(r?.title ?? ''),
    date: String(r?.date ?? ''),
    changes: Array.isArray(r?.changes) ? r.changes : [],
  }));
}

export function ChangelogPage() {
  const [releases, setReleases] = useState<Release[] | null>(null);

  useEffect(() => {
    let live = true;
    api
      .get('/changelog')
      .then((res) => live && setReleases(releasesOf(res.data)))
      .catch(() => live && setReleases([]));
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="flex min-h-full flex-col" data-screen="changelog">
      <PageHeader
        icon={<Sparkles size={20} />}
        title="Apa yang Baru"
        subtitle="Pembaruan & peningkatan terbaru Quilby"
      />
      <div className="p-6">
        {releases === null ? (
          <p className="text-sm text-[var(--text2)]">Memuat…</p>
        ) : releases.length === 0 ? (
          <p className="py-16 text-center text-sm text-[var(--text2)]">Belum ada catatan pembaruan.</p>
        ) : (
          <ol className="relative ml-3 border-l-2 border-[var(--border)]">
            {releases.map((r, i) => (
              <li key={`${r.title}-${i}`} className="mb-8 ml-6" data-release={r.title}>
                <span className="absolute -left-[9px] mt-1 h-4 w-4 rounded-full border-2 border-[var(--surface)] bg-[var(--accent)]" />
                <h2 className="font-semibold">
                  {r.title}
                  <span className="font-normal text-[var(--text2)]">
                    {' · '}
                    <span data-release-date>{releaseDate(r.date)}</span>
                  </span>
                </h2>
                <ul className="mt-2 space-y-1.5">
                  {r.changes.map((c, j) => {
                    const look = changeType(String(c?.type ?? ''));
                    return (
                      <li key={j} className="flex items-start gap-2 text-sm">
                        <span
                          data-change-type
                          className={`shrink-0 rounded-full px-2 py-0.5 text-xs font-medium ${look.className}`}
                        >
                          {look.label}
                        </span>
                        <span>{String(c?.text ?? '')}</span>
                      </li>
                    );
                  })}
                </ul>
              </li>
            ))}
          </ol>
        )}
      </div>
    </div>
  );
}
