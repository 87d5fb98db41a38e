// Saving generated files (workbooks and the like): the save dialog first, then the user's
// Downloads or Desktop folder, and a browser download as the last resort. A fallback never
// replaces a file that is there already: it takes the next free "name (2).ext".
import { invoke, isDesktopHost } from '../../host';
import { save } from '../../host/dialog';
import { bytesToList, exists, writeFile } from '../../host/fs';
import { join, resolveDirectory, type BaseDirectory } from '../../host/path';
import { numberedFileName, safeFileName } from './safe_file_name';

export interface BinaryFileKind {
  /** The save dialog's filter name, e.g. "Excel". */
  filterName: string;
  /** Without the dot. */
  extension: string;
  mimeType: string;
}

const MAX_NUMBERED = 999;

/** The first path in `dir` whose name is free: the name itself, then " (2)", " (3)", … */
async function freePath(dir: string, name: string): Promise<string> {
  for (let n = 1; n <= MAX_NUMBERED; n++) {
    const path = await join(dir, numberedFileName(name, n));
    if (!(await exists(path))) return path;
  }
  throw new Error(`no free name for ${name}`);
}

/** Writes the file into one of the user's folders under its first free name; answers the path. */
export async function writeIntoFolder(folder: BaseDirectory, name: string, bytes: Uint8Array): Promise<string> {
  const path = await freePath(await resolveDirectory(folder), name);
  // createNew: a file that appeared since the check is left alone; the next step takes over.
  await writeFile(path, bytes, { createNew: true });
  return path;
}

async function writeIntoDownloadsDirect(name: string, bytes: Uint8Array): Promise<void> {
  const path = await freePath(await resolveDirectory('Download'), name);
  await invoke('plugin:fs|write_file', { path, contents: bytesToList(bytes), options: { createNew: true } });
}

// The blob must outlive the click: the host reads it after the page has moved on.
const BLOB_LIFETIME_MS = 60_000;

export function browserDownload(bytes: Uint8Array, name: string, mimeType: string): void {
  const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mimeType });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), BLOB_LIFETIME_MS);
}

/** True when the file was written or handed to a browser download; false when every way failed. */
export async function saveBinaryFile(fileName: string, bytes: Uint8Array, kind: BinaryFileKind): Promise<boolean> {
  const name = safeFileName(fileName);
  if (isDesktopHost()) {
    try {
      const path = await save({
        defaultPath: name,
        filters: [{ name: kind.filterName, extensions: [kind.extension] }],
      });
      if (path) {
        await writeFile(path, bytes);
        return true;
      }
      // Cancelled: the file still goes into Downloads below.
    } catch {
      // Refused or failed: the next way.
    }
    const fallbacks: (() => Promise<unknown>)[] = [
      () => writeIntoFolder('Download', name, bytes),
      () => writeIntoFolder('Desktop', name, bytes),
      () => writeIntoDownloadsDirect(name, bytes),
    ];
    for (const attempt of fallbacks) {
      try {
        await attempt();
        return true;
      } catch {
        // The next way.
      }
    }
  }
  try {
    browserDownload(bytes, name, kind.mimeType);
    return true;
  } catch {
    return false;
  }
}
