// Pieces the catalogue's pages and dialogs share: a product's photo, and the list controls of
// the interface kit.
import { ImageIcon } from 'lucide-react';
import { imageUrl } from '../cloud/api';

export { DialogFooter, ExportButton, SearchBox } from '../ui/page_controls';

/** The photo, or a placeholder when there is none. */
export function ProductPhoto({ path, size }: { path: string | null | undefined; size: 'row' | 'form' }) {
  const box = size === 'row' ? 'h-10 w-10' : 'h-16 w-16';
  return (
    <div
      className={`flex ${box} shrink-0 items-center justify-center overflow-hidden rounded-lg bg-[var(--surface2)] text-[var(--text3)]`}
    >
      {path ? (
        <img src={imageUrl(path)} alt="" className="h-full w-full object-cover" />
      ) : (
        <ImageIcon size={size === 'row' ? 18 : 24} />
      )}
    </div>
  );
}
