// The host window of the page (label "main" unless told otherwise).
import { invoke } from './host';

export interface PhysicalSize {
  width: number;
  height: number;
}

const MAIN = 'main';

export function isFullscreen(label = MAIN): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_fullscreen', { label });
}

export async function setFullscreen(value: boolean, label = MAIN): Promise<void> {
  await invoke<null>('plugin:window|set_fullscreen', { label, value });
}

export function windowTitle(label = MAIN): Promise<string> {
  return invoke<string>('plugin:window|title', { label });
}

export function isMaximized(label = MAIN): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_maximized', { label });
}

export function isFocused(label = MAIN): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_focused', { label });
}

export function innerSize(label = MAIN): Promise<PhysicalSize> {
  return invoke<PhysicalSize>('plugin:window|inner_size', { label });
}

export function scaleFactor(label = MAIN): Promise<number> {
  return invoke<number>('plugin:window|scale_factor', { label });
}
