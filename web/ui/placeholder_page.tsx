import { Construction } from 'lucide-react';
import { PageHeader } from './page_header';

/** The page of a screen whose feature is not built yet: its title and a note. */
export function PlaceholderPage({ screenId, title }: { screenId: string; title: string }) {
  return (
    <div className="flex min-h-full flex-col" data-screen={screenId}>
      <PageHeader title={title} />
      <div className="flex flex-1 flex-col items-center justify-center gap-2 p-10 text-center text-[var(--text2)]">
        <Construction size={32} className="text-[var(--text3)]" />
        <p className="text-sm">Halaman ini belum tersedia di versi ini.</p>
      </div>
    </div>
  );
}
