// Ending or restarting the desktop program.
import { invoke } from './host';

export async function exit(code = 0): Promise<void> {
  await invoke<null>('plugin:process|exit', { code });
}

/** Starts the program again; this instance ends. */
export async function relaunch(): Promise<void> {
  await invoke<null>('plugin:process|restart');
}
