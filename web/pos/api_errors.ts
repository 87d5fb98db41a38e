// How the cashier reads a failed cloud request.
import { isAxiosError } from 'axios';

/** The server's `error` text, when it answered with one. */
export function serverError(e: unknown): string | null {
  if (!isAxiosError(e)) return null;
  const data: unknown = e.response?.data;
  if (data && typeof data === 'object' && typeof (data as { error?: unknown }).error === 'string') {
    const text = (data as { error: string }).error;
    return text === '' ? null : text;
  }
  return null;
}

export function serverErrorCode(e: unknown): string | null {
  if (!isAxiosError(e)) return null;
  const data: unknown = e.response?.data;
  if (data && typeof data === 'object') {
    const code =
      (data as { code?: unknown; error_code?: unknown }).code ?? (data as { error_code?: unknown }).error_code;
    if (typeof code === 'string') return code;
  }
  return null;
}

export function httpStatus(e: unknown): number | null {
  return isAxiosError(e) && e.response ? e.response.status : null;
}

/** No answer at all (network down, refused, timed out) or the server failing on its side: the
 *  request says nothing about the thing asked for, so the page may fall back to what it knows. */
export function isTransportOrServerFault(e: unknown): boolean {
  if (!isAxiosError(e)) return false;
  const status = e.response?.status;
  return status === undefined || status >= 500;
}

export function errorMessage(e: unknown): string | null {
  if (typeof e === 'string') return e;
  if (e instanceof Error && e.message) return e.message;
  return null;
}
