// Native dialogs of the desktop host: file choosers and message boxes.
import { invoke } from './host';

export interface DialogFilter {
  name: string;
  /** Extensions without the dot; "*" for any. */
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  /** A file name (offered in the Downloads folder), a folder, or a full path. */
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface OpenDialogOptions extends SaveDialogOptions {
  multiple?: boolean;
  directory?: boolean;
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
}

export interface ConfirmOptions extends MessageOptions {
  cancelLabel?: string;
}

/** The path the user picked, or null when the dialog was cancelled. The picked path may then be
 *  written once, even outside the folders the program may otherwise use. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options });
}

export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options });
}

/** Yes/no question; true for yes. */
export function ask(message: string, options: ConfirmOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|ask', { message, ...options });
}

/** OK/cancel question; true for OK. */
export function confirm(message: string, options: ConfirmOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|confirm', { message, ...options });
}

export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await invoke<null>('plugin:dialog|message', { message: text, ...options });
}
