import { isDesktopHost } from '../host';
import { open } from '../host/shell';

/** Opens a web address in the user's browser (inside the host) or a new tab (elsewhere). */
export async function openExternal(address: string): Promise<void> {
  if (!/^https?:\/\//i.test(address)) return;
  try {
    if (isDesktopHost()) await open(address);
    else window.open(address, '_blank', 'noopener,noreferrer');
  } catch {
    // No browser to hand it to.
  }
}
