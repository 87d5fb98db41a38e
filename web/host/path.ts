// Path arithmetic and the user's folders, answered by the desktop host (POSIX rules).
import type { BaseDirectory } from './fs';
import { invoke } from './host';

export type { BaseDirectory } from './fs';

/** The folder's absolute path, with `path` joined below it when given. */
export function resolveDirectory(directory: BaseDirectory, path?: string): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', path === undefined ? { directory } : { directory, path });
}

export const downloadDir = (): Promise<string> => resolveDirectory('Download');
export const desktopDir = (): Promise<string> => resolveDirectory('Desktop');
export const documentDir = (): Promise<string> => resolveDirectory('Document');
export const appDataDir = (): Promise<string> => resolveDirectory('AppData');
export const appLocalDataDir = (): Promise<string> => resolveDirectory('AppLocalData');
export const tempDir = (): Promise<string> => resolveDirectory('Temp');

export function join(...paths: string[]): Promise<string> {
  return invoke<string>('plugin:path|join', { paths });
}

export function resolve(...paths: string[]): Promise<string> {
  return invoke<string>('plugin:path|resolve', { paths });
}

export function normalize(path: string): Promise<string> {
  return invoke<string>('plugin:path|normalize', { path });
}

export function basename(path: string, ext?: string): Promise<string> {
  return invoke<string>('plugin:path|basename', ext === undefined ? { path } : { path, ext });
}

export function dirname(path: string): Promise<string> {
  return invoke<string>('plugin:path|dirname', { path });
}

export function extname(path: string): Promise<string> {
  return invoke<string>('plugin:path|extname', { path });
}

export function isAbsolute(path: string): Promise<boolean> {
  return invoke<boolean>('plugin:path|is_absolute', { path });
}
