// Files through the desktop host. The host refuses any path outside the user's Documents,
// Downloads and Desktop folders and the program's own data folders (after following links and
// ".."), except a path just picked in the save dialog, which may be written once.
import { invoke } from './host';

export type BaseDirectory = 'Document' | 'Download' | 'Desktop' | 'AppData' | 'AppLocalData' | 'Temp';

export interface PathOptions {
  /** When given, the path is relative to this folder. */
  baseDir?: BaseDirectory;
}

export interface WriteFileOptions extends PathOptions {
  append?: boolean;
  /** Create the file when missing (the default). */
  create?: boolean;
  /** Refuse to write when the file exists already, rather than replace it. */
  createNew?: boolean;
}

export interface FolderOptions extends PathOptions {
  recursive?: boolean;
}

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  /** Milliseconds since the epoch. */
  mtime: number;
  atime: number;
  ctime: number;
  readonly: boolean;
  mode: number;
  uid: number;
  gid: number;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export type Bytes = Uint8Array | ArrayBuffer | readonly number[];

/** The channel carries JSON, so bytes travel as a list of numbers. */
export function bytesToList(data: Bytes): number[] {
  if (data instanceof ArrayBuffer) return Array.from(new Uint8Array(data));
  if (data instanceof Uint8Array) return Array.from(data);
  for (const b of data) {
    if (!Number.isInteger(b) || b < 0 || b > 255) throw new RangeError(`not a byte: ${b}`);
  }
  return [...data];
}

export async function writeTextFile(path: string, contents: string, options: WriteFileOptions = {}): Promise<void> {
  await invoke<null>('plugin:fs|write_text_file', { path, contents, options });
}

export async function writeFile(path: string, data: Bytes, options: WriteFileOptions = {}): Promise<void> {
  await invoke<null>('plugin:fs|write_file', { path, contents: bytesToList(data), options });
}

export async function readTextFile(path: string, options: PathOptions = {}): Promise<string> {
  return invoke<string>('plugin:fs|read_text_file', { path, options });
}

export async function readFile(path: string, options: PathOptions = {}): Promise<Uint8Array> {
  return Uint8Array.from(await invoke<number[]>('plugin:fs|read_file', { path, options }));
}

export function exists(path: string, options: PathOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:fs|exists', { path, options });
}

export async function mkdir(path: string, options: FolderOptions = {}): Promise<void> {
  await invoke<null>('plugin:fs|mkdir', { path, options });
}

export async function remove(path: string, options: FolderOptions = {}): Promise<void> {
  await invoke<null>('plugin:fs|remove', { path, options });
}

export async function rename(
  oldPath: string,
  newPath: string,
  options: { oldPathBaseDir?: BaseDirectory; newPathBaseDir?: BaseDirectory } = {},
): Promise<void> {
  await invoke<null>('plugin:fs|rename', { oldPath, newPath, options });
}

export async function copyFile(
  fromPath: string,
  toPath: string,
  options: { fromPathBaseDir?: BaseDirectory; toPathBaseDir?: BaseDirectory } = {},
): Promise<void> {
  await invoke<null>('plugin:fs|copy_file', { fromPath, toPath, options });
}

export async function truncate(path: string, len = 0, options: PathOptions = {}): Promise<void> {
  await invoke<null>('plugin:fs|truncate', { path, len, options });
}

export function stat(path: string, options: PathOptions = {}): Promise<FileInfo> {
  return invoke<FileInfo>('plugin:fs|stat', { path, options });
}

/** Like stat, but a symbolic link is described itself. */
export function lstat(path: string, options: PathOptions = {}): Promise<FileInfo> {
  return invoke<FileInfo>('plugin:fs|lstat', { path, options });
}

export function readDir(path: string, options: PathOptions = {}): Promise<DirEntry[]> {
  return invoke<DirEntry[]>('plugin:fs|read_dir', { path, options });
}
