// Renewing the access token after a 401. Parallel failures share one refresh in flight, so a
// burst of requests rotates the refresh token once.
import axios, { isAxiosError } from 'axios';
import { API_BASE_URL } from './base_url';
import { clearAuth } from './clear_auth';
import { readKey, REFRESH_KEY, TOKEN_KEY, writeKey } from './session_keys';

const REQUEST_TIMEOUT_MS = 15_000;

// No interceptors and no session headers: the refresh token is the whole credential.
const plain = axios.create();

type TokenListener = (accessToken: string) => void;
const listeners = new Set<TokenListener>();
let inFlight: Promise<string> | null = null;

/** Hears every renewed access token, so in-memory holders (AuthStore) follow the storage. */
export function onAccessTokenRefreshed(listener: TokenListener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Only a refusal from the service ends the session. With no answer (offline, time-out, a
 *  server fault) the refresh token may still be good, and signing out would lock an offline
 *  cashier out of the program until the network returns. */
function isRefusal(error: unknown): boolean {
  if (!isAxiosError(error) || !error.response) return false;
  const status = error.response.status;
  return status >= 400 && status < 500;
}

class RefreshAnswerError extends Error {}

async function runRefresh(refreshToken: string): Promise<string> {
  try {
    const res = await plain.post(
      `${API_BASE_URL}/auth/refresh`,
      { refresh_token: refreshToken },
      { timeout: REQUEST_TIMEOUT_MS },
    );
    const body = (res.data ?? {}) as { access_token?: unknown; refresh_token?: unknown };
    if (typeof body.access_token !== 'string' || body.access_token === '') {
      throw new RefreshAnswerError('refresh answered without an access token');
    }
    // Signed out or signed in as someone else while the request ran: this answer is stale.
    if (readKey(REFRESH_KEY) !== refreshToken) throw new Error('session changed during token refresh');
    writeKey(TOKEN_KEY, body.access_token);
    if (typeof body.refresh_token === 'string' && body.refresh_token !== '') {
      writeKey(REFRESH_KEY, body.refresh_token);
    }
    for (const listener of [...listeners]) {
      try {
        listener(body.access_token);
      } catch {
        // A holder that fails to follow still has the token in storage.
      }
    }
    return body.access_token;
  } catch (error) {
    const refused = isRefusal(error) || error instanceof RefreshAnswerError;
    if (refused && readKey(REFRESH_KEY) === refreshToken) clearAuth();
    throw error;
  }
}

/** Renews the access token with the stored refresh token; without one the session ends. */
export function refreshAccessToken(): Promise<string> {
  if (inFlight) return inFlight;
  const refreshToken = readKey(REFRESH_KEY);
  if (!refreshToken) {
    clearAuth();
    return Promise.reject(new Error('no refresh token'));
  }
  inFlight = runRefresh(refreshToken).finally(() => {
    inFlight = null;
  });
  return inFlight;
}
