// The one shared client of the cloud service. Pages never build URLs or headers themselves.
import axios, {
  AxiosHeaders,
  type AxiosError,
  type AxiosRequestConfig,
  type AxiosResponse,
  type InternalAxiosRequestConfig,
} from 'axios';
import { logApiError } from './error_log';
import { API_BASE_URL, SERVER_ROOT, SERVER_URL } from './base_url';
import { clearAuth } from './clear_auth';
import { fileNameFromDisposition } from './content_disposition';
import { isOrganisationWide } from './outlet_scope';
import { ORG_ID_KEY, OUTLET_KEY, readAccessToken, readKey, REFRESH_KEY, VIEW_ALL_KEY } from './session_keys';
import { refreshAccessToken } from './token_refresh';

export { SERVER_ROOT, SERVER_URL } from './base_url';

const REQUEST_TIMEOUT_MS = 15_000;

interface ReplayableConfig extends InternalAxiosRequestConfig {
  _replayed?: boolean;
}

const client = axios.create({ timeout: REQUEST_TIMEOUT_MS });

function hasOwnOutlet(params: unknown): boolean {
  if (params instanceof URLSearchParams) return (params.get('outlet_id') ?? '') !== '';
  if (params === null || typeof params !== 'object') return false;
  const own = (params as Record<string, unknown>).outlet_id;
  return own !== undefined && own !== null && own !== '';
}

function withOutletParam(params: unknown, outletId: string): unknown {
  if (hasOwnOutlet(params)) return params;
  if (params instanceof URLSearchParams) {
    const copy = new URLSearchParams(params);
    copy.set('outlet_id', outletId);
    return copy;
  }
  const own = params !== null && typeof params === 'object' ? (params as Record<string, unknown>) : {};
  return { ...own, outlet_id: outletId };
}

function authReq(config: InternalAxiosRequestConfig): InternalAxiosRequestConfig {
  config.baseURL = API_BASE_URL;
  const headers = AxiosHeaders.from(config.headers);
  const token = readAccessToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  const orgId = readKey(ORG_ID_KEY);
  if (orgId) headers.set('X-Org-ID', orgId);

  const method = (config.method ?? 'get').toLowerCase();
  const path = config.url ?? '';
  const viewAll = readKey(VIEW_ALL_KEY) === '1';
  const outletId = readKey(OUTLET_KEY);
  if (!isOrganisationWide(method, path, viewAll) && outletId) {
    headers.set('X-Outlet-ID', outletId);
    if (method === 'get') config.params = withOutletParam(config.params, outletId);
  }
  config.headers = headers;
  return config;
}

function sentToken(config: InternalAxiosRequestConfig): string | null {
  const value = AxiosHeaders.from(config.headers).get('Authorization');
  return typeof value === 'string' && value.startsWith('Bearer ') ? value.slice('Bearer '.length) : null;
}

async function authErr(error: AxiosError): Promise<AxiosResponse> {
  logApiError(error);
  const config = error.config as ReplayableConfig | undefined;
  if (error.response?.status !== 401 || !config) throw error;
  // A wrong password or second-factor code is not a stale token: the sign-in step stays open.
  if ((config.url ?? '').includes('/auth/')) throw error;
  if (config._replayed) throw error;

  const current = readAccessToken();
  let token: string;
  if (current && current !== sentToken(config)) {
    // Another request renewed the token while this one was on the way.
    token = current;
  } else {
    if (!readKey(REFRESH_KEY)) {
      clearAuth();
      throw error;
    }
    try {
      token = await refreshAccessToken();
    } catch {
      throw error;
    }
  }
  config._replayed = true;
  const headers = AxiosHeaders.from(config.headers);
  headers.set('Authorization', `Bearer ${token}`);
  config.headers = headers;
  return client.request(config);
}

client.interceptors.request.use(authReq);
client.interceptors.response.use(undefined, authErr);

type Params = Record<string, unknown> | URLSearchParams;

/** `params` is the query itself, or a whole request configuration when it has `params`. */
function configFrom(params?: Params | AxiosRequestConfig): AxiosRequestConfig {
  if (params === undefined || params === null) return {};
  if (!(params instanceof URLSearchParams) && typeof params === 'object' && 'params' in params) {
    return params as AxiosRequestConfig;
  }
  return { params };
}

export interface DownloadedFile {
  blob: Blob;
  filename?: string;
}

/** An empty path gives an empty address; an absolute address stays as it is. */
export function imageUrl(path: string | null | undefined): string {
  if (!path) return '';
  if (path.startsWith('http')) return path;
  return `${SERVER_URL}${path}`;
}

export interface ApiClient {
  get<T = unknown>(path: string, params?: Params | AxiosRequestConfig): Promise<AxiosResponse<T>>;
  post<T = unknown>(path: string, body?: unknown, config?: AxiosRequestConfig): Promise<AxiosResponse<T>>;
  put<T = unknown>(path: string, body?: unknown, config?: AxiosRequestConfig): Promise<AxiosResponse<T>>;
  patch<T = unknown>(path: string, body?: unknown, config?: AxiosRequestConfig): Promise<AxiosResponse<T>>;
  del<T = unknown>(path: string): Promise<AxiosResponse<T>>;
  delete<T = unknown>(path: string, config?: AxiosRequestConfig): Promise<AxiosResponse<T>>;
  getBlob(path: string, params?: Params | AxiosRequestConfig): Promise<Blob>;
  getFile(path: string, params?: Params | AxiosRequestConfig): Promise<DownloadedFile>;
  postForm<T = unknown>(path: string, formData: FormData): Promise<AxiosResponse<T>>;
  imageUrl(path: string | null | undefined): string;
  readonly SERVER_ROOT: string;
  readonly SERVER_URL: string;
}

export const api: ApiClient = {
  get: (path, params) => client.get(path, configFrom(params)),
  post: (path, body, config) => client.post(path, body, config),
  put: (path, body, config) => client.put(path, body, config),
  patch: (path, body, config) => client.patch(path, body, config),
  del: (path) => client.delete(path),
  delete: (path, config) => client.delete(path, config),
  async getBlob(path, params) {
    const res = await client.get<Blob>(path, { ...configFrom(params), responseType: 'blob' });
    return res.data;
  },
  async getFile(path, params) {
    const res = await client.get<Blob>(path, { ...configFrom(params), responseType: 'blob' });
    const disposition = res.headers['content-disposition'];
    const filename = typeof disposition === 'string' ? fileNameFromDisposition(disposition) : undefined;
    return filename === undefined ? { blob: res.data } : { blob: res.data, filename };
  },
  postForm: (path, formData) => client.post(path, formData),
  imageUrl,
  get SERVER_ROOT() {
    return SERVER_ROOT;
  },
  get SERVER_URL() {
    return SERVER_URL;
  },
};
