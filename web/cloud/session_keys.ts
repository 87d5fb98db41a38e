// The login session as the web view's local storage holds it. AuthStore writes these keys;
// the API client and the realtime channel read them for every request and connection.

export const TOKEN_KEY = 'quilby_token';
export const REFRESH_KEY = 'quilby_refresh';
export const ORG_ID_KEY = 'quilby_org_id';
export const USER_KEY = 'quilby_user';
export const OUTLET_KEY = 'quilby_outlet';
export const VIEW_ALL_KEY = 'quilby_view_all';
/** The organisation code of the last sign-in here; it outlives signing out. */
export const LAST_SLUG_KEY = 'quilby_last_slug';

/** What a failed token refresh removes: the all-outlets flag is a view setting and stays. */
export const SESSION_KEYS_CLEARED_ON_REFRESH_FAILURE = [
  TOKEN_KEY,
  REFRESH_KEY,
  ORG_ID_KEY,
  USER_KEY,
  OUTLET_KEY,
] as const;

/** What signing out removes. */
export const SESSION_KEYS = [...SESSION_KEYS_CLEARED_ON_REFRESH_FAILURE, VIEW_ALL_KEY] as const;

export function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeKey(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage full or refused: the in-memory session still works until the next reload.
  }
}

export function removeKey(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Nothing to remove.
  }
}

export function readAccessToken(): string | null {
  return readKey(TOKEN_KEY);
}
