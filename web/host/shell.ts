// Opens a web, mail or telephone address with the desktop's default program. The host refuses
// every other kind of address.
import { invoke, isDesktopHost } from './host';

export async function open(address: string): Promise<void> {
  await invoke<null>('plugin:shell|open', { path: address });
}

/** Opens a web address in the user's browser (inside the host) or a new tab (elsewhere); any
 *  other kind of address is ignored. */
export async function openExternal(address: string): Promise<void> {
  if (!/^https?:\/\//i.test(address)) return;
  try {
    if (isDesktopHost()) await open(address);
    else window.open(address, '_blank', 'noopener,noreferrer');
  } catch {
    // No browser to hand it to.
  }
}
