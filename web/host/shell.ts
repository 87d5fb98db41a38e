// Opens a web, mail or telephone address with the desktop's default program. The host refuses
// every other kind of address.
import { invoke } from './host';

export async function open(address: string): Promise<void> {
  await invoke<null>('plugin:shell|open', { path: address });
}
