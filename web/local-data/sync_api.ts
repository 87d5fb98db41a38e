// The "/sync/" requests with exact clock values: bodies are written and answers read with the
// exact codec instead of the client's default JSON handling.
import type { AxiosRequestConfig, AxiosResponse } from 'axios';
import { api } from '../cloud/api';
import { type ExactJson, parseExact, stringifyExact } from './exact_json';

function readExact(data: unknown): unknown {
  if (typeof data !== 'string' || data.trim() === '') return data;
  try {
    return parseExact(data);
  } catch {
    return data; // not JSON: handed over as the text it is, like the client's default
  }
}

const EXACT: AxiosRequestConfig = {
  responseType: 'text',
  transformResponse: [readExact],
  transformRequest: [
    (data: unknown, headers) => {
      if (data === undefined) return data;
      headers.setContentType('application/json');
      return stringifyExact(data);
    },
  ],
};

export async function syncGet<T = ExactJson>(
  path: string,
  params: Record<string, string> = {},
): Promise<AxiosResponse<T>> {
  return api.get<T>(path, { ...EXACT, params });
}

export async function syncPost<T = ExactJson>(path: string, body: unknown): Promise<AxiosResponse<T>> {
  return api.post<T>(path, body, EXACT);
}

/** The service's `error` text, else the transport message, else the fallback. */
export function errorText(error: unknown, fallback: string): string {
  const e = error as { response?: { data?: unknown }; message?: unknown } | null;
  const data = e?.response?.data;
  if (data !== null && typeof data === 'object' && typeof (data as { error?: unknown }).error === 'string') {
    const text = (data as { error: string }).error;
    if (text) return text;
  }
  if (typeof e?.message === 'string' && e.message) return e.message;
  if (typeof error === 'string' && error) return error;
  return fallback;
}

export function statusOf(error: unknown): number | undefined {
  return (error as { response?: { status?: number } } | null)?.response?.status;
}

/** A list answer: `data` of the body, or the body itself. */
export function listOf(body: unknown): ExactJson[] | null {
  if (Array.isArray(body)) return body as ExactJson[];
  if (body !== null && typeof body === 'object' && Array.isArray((body as { data?: unknown }).data)) {
    return (body as { data: ExactJson[] }).data;
  }
  return null;
}
