// The supply pages' notices: one dark line at the bottom for 3 s.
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
