// Reading a failed request of the cloud service.
import { isAxiosError } from 'axios';

/** The service's own error text, else the caller's fallback. */
export function errorText(error: unknown, fallback: string): string {
  if (isAxiosError(error)) {
    const text = (error.response?.data as { error?: unknown } | undefined)?.error;
    if (typeof text === 'string' && text !== '') return text;
  }
  return fallback;
}
