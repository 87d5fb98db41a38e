// The supply pages' notices: one dark line at the bottom for 3 s.
import { useCallback, useState } from 'react';
import toast from 'react-hot-toast';
import { errorText } from '../../cloud/api_errors';
import type { Notify } from './messages';

export const NOTICE_MS = 3000;

export const notify: Notify = (text) => {
  toast(text, { duration: NOTICE_MS });
};

/** "Error: " and the service's own error, else the request's message. */
export function failureText(e: unknown): string {
  return `Error: ${errorText(e, e instanceof Error ? e.message : String(e))}`;
}

export const notifyFailure = (e: unknown) => notify(failureText(e));

/** An export's notices: "Mengekspor Excel..." first, then what came of it. A workbook that could
 *  not be built leaves only the first notice, which runs out by itself. */
export async function exportWithNotice(run: () => Promise<boolean>): Promise<void> {
  notify('Mengekspor Excel...');
  try {
    notify((await run()) ? 'Excel berhasil diekspor' : 'Error: Gagal ekspor');
  } catch {
    // As above.
  }
}

/** A dialog's write: busy while it runs, its notice when it succeeds, the failure's otherwise. */
export function useWrite(): [boolean, (write: () => Promise<string>, done: () => void) => Promise<void>] {
  const [busy, setBusy] = useState(false);
  const run = useCallback(async (write: () => Promise<string>, done: () => void) => {
    setBusy(true);
    try {
      notify(await write());
      done();
    } catch (e) {
      notifyFailure(e);
    } finally {
      setBusy(false);
    }
  }, []);
  return [busy, run];
}
