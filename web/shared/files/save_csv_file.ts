import toast from 'react-hot-toast';
import { isDesktopHost } from '../../host';
import { save } from '../../host/dialog';
import { writeTextFile } from '../../host/fs';
import { buildCsv, type CsvCell } from './csv';

export type CsvSaveOutcome =
  | { status: 'saved'; path: string }
  | { status: 'cancelled' }
  | { status: 'unavailable' }
  | { status: 'failed'; error: string };

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return '';
}

/** Builds the CSV, asks where to put it and writes it, telling apart a cancel from a failure. */
export async function saveCsvFileOutcome(
  defaultName: string,
  headers: readonly CsvCell[],
  rows: readonly (readonly CsvCell[])[],
): Promise<CsvSaveOutcome> {
  if (!isDesktopHost()) return { status: 'unavailable' };
  const text = buildCsv(headers, rows);
  let path: string | null;
  try {
    path = await save({
      defaultPath: defaultName,
      filters: [
        { name: 'CSV Files', extensions: ['csv'] },
        { name: 'All Files', extensions: ['*'] },
      ],
    });
  } catch (e) {
    return { status: 'failed', error: errorText(e) };
  }
  if (!path) return { status: 'cancelled' };
  try {
    await writeTextFile(path, text);
  } catch (e) {
    return { status: 'failed', error: errorText(e) };
  }
  return { status: 'saved', path };
}

/** The saved path, or null when nothing was saved (cancelled, refused, or no desktop host). */
export async function saveCsvFile(
  defaultName: string,
  headers: readonly CsvCell[],
  rows: readonly (readonly CsvCell[])[],
): Promise<string | null> {
  const outcome = await saveCsvFileOutcome(defaultName, headers, rows);
  return outcome.status === 'saved' ? outcome.path : null;
}

/**
 * What export buttons call: a success toast only when a file was really written, nothing on a
 * cancel, and the reason on a failure.
 */
export async function saveCsvFileWithToast(
  defaultName: string,
  headers: readonly CsvCell[],
  rows: readonly (readonly CsvCell[])[],
  successText: (path: string) => string = () => 'CSV diunduh',
): Promise<string | null> {
  const outcome = await saveCsvFileOutcome(defaultName, headers, rows);
  if (outcome.status === 'saved') {
    toast.success(successText(outcome.path));
    return outcome.path;
  }
  if (outcome.status === 'failed') {
    toast.error(outcome.error ? `Gagal menyimpan CSV: ${outcome.error}` : 'Gagal menyimpan CSV');
  }
  return null;
}
