// Desktop notifications. A Linux desktop asks no permission, so both questions answer yes.
import { invoke } from './host';

export interface NotificationOptions {
  title: string;
  body?: string;
}

export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>('plugin:notification|is_permission_granted');
}

export function requestPermission(): Promise<'granted' | 'denied' | 'default'> {
  return invoke<'granted' | 'denied' | 'default'>('plugin:notification|request_permission');
}

export async function sendNotification(options: NotificationOptions | string): Promise<void> {
  const o = typeof options === 'string' ? { title: options } : options;
  await invoke<null>('plugin:notification|notify', { options: o });
}
