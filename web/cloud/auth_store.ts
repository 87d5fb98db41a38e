// The login session. Its keys in local storage are what the API client sends with each request.
import { create } from 'zustand';
import { api } from './api';
import {
  ORG_ID_KEY,
  OUTLET_KEY,
  readKey,
  REFRESH_KEY,
  removeKey,
  SESSION_KEYS,
  TOKEN_KEY,
  USER_KEY,
  VIEW_ALL_KEY,
  writeKey,
} from './session_keys';
import { onAccessTokenRefreshed } from './token_refresh';
import { canViewAllOutlets } from './can_view_all_outlets';
import type { Outlet, User } from './entities';

export interface AuthStore {
  user: User | null;
  token: string | null;
  orgId: string | null;
  outlets: Outlet[];
  outletId: string | null;
  hydrated: boolean;
  viewAllOutlets: boolean;
  /** Rises when a session begins (a sign-in, or a restored session at start) and never on a
   *  token refresh: the start-up sequence runs once per value, not once per token. */
  sessionSerial: number;
  setAuth(accessToken: string, refreshToken: string | null | undefined, user: User): void;
  setOutlets(list: Outlet[]): void;
  selectOutlet(id: string): void;
  setViewAllOutlets(flag: boolean): void;
  switchOutlet(id: string): void;
  hydrate(): void;
  refreshUser(): Promise<void>;
  logout(): void;
}

// What other stores do when the session ends or the outlet changes (the cart empties, the stock
// of the new outlet loads) they register here, so the session knows none of them.
const signOutListeners = new Set<() => void>();
const outletSwitchListeners = new Set<(outletId: string) => void>();

/** Hears every sign-out, after the session is gone from the store. */
export function onSignOut(listener: () => void): () => void {
  signOutListeners.add(listener);
  return () => signOutListeners.delete(listener);
}

/** Hears every switch to another outlet chosen in the sidebar, after it is stored. */
export function onOutletSwitched(listener: (outletId: string) => void): () => void {
  outletSwitchListeners.add(listener);
  return () => outletSwitchListeners.delete(listener);
}

function readUser(): User | null {
  const text = readKey(USER_KEY);
  if (text === null) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as User) : null;
  } catch {
    return null;
  }
}

export const useAuthStore = create<AuthStore>()((set, get) => ({
  user: null,
  token: null,
  orgId: null,
  outlets: [],
  outletId: null,
  hydrated: false,
  viewAllOutlets: readKey(VIEW_ALL_KEY) === '1',
  sessionSerial: 0,

  setAuth: (accessToken, refreshToken, user) => {
    writeKey(TOKEN_KEY, accessToken);
    if (refreshToken) writeKey(REFRESH_KEY, refreshToken);
    else removeKey(REFRESH_KEY);
    const orgId = typeof user.org_id === 'string' && user.org_id !== '' ? user.org_id : null;
    if (orgId) writeKey(ORG_ID_KEY, orgId);
    else removeKey(ORG_ID_KEY);
    writeKey(USER_KEY, JSON.stringify(user));
    // A failed refresh keeps the view flag; it must not carry over to a user who may not use it.
    const viewAllOutlets = get().viewAllOutlets && canViewAllOutlets(user);
    if (!viewAllOutlets) writeKey(VIEW_ALL_KEY, '0');
    set((s) => ({ token: accessToken, user, orgId, viewAllOutlets, sessionSerial: s.sessionSerial + 1 }));
  },

  setOutlets: (list) => {
    if (list.length === 0) {
      set({ outlets: list });
      return;
    }
    const stored = readKey(OUTLET_KEY);
    const selected = list.find((o) => o.id === stored) ?? list[0];
    writeKey(OUTLET_KEY, selected.id);
    set({ outlets: list, outletId: selected.id });
  },

  selectOutlet: (id) => {
    writeKey(OUTLET_KEY, id);
    set({ outletId: id });
  },

  setViewAllOutlets: (flag) => {
    writeKey(VIEW_ALL_KEY, flag ? '1' : '0');
    set({ viewAllOutlets: flag });
  },

  switchOutlet: (id) => {
    writeKey(OUTLET_KEY, id);
    writeKey(VIEW_ALL_KEY, '0');
    set({ outletId: id, viewAllOutlets: false });
    for (const listener of [...outletSwitchListeners]) listener(id);
  },

  hydrate: () => {
    const token = readKey(TOKEN_KEY);
    set((s) => ({
      token,
      orgId: readKey(ORG_ID_KEY),
      outletId: readKey(OUTLET_KEY),
      user: readUser(),
      viewAllOutlets: readKey(VIEW_ALL_KEY) === '1',
      hydrated: true,
      sessionSerial: token ? s.sessionSerial + 1 : s.sessionSerial,
    }));
    if (token) void get().refreshUser();
  },

  refreshUser: async () => {
    try {
      const res = await api.get<unknown>('/users/me');
      const body = res.data;
      if (body === null || typeof body !== 'object' || Array.isArray(body)) return;
      const user = body as User;
      if (user.id === undefined || user.id === null || user.id === '') return;
      // Signed out while the request ran: the profile belongs to no session now.
      if (get().token === null) return;
      writeKey(USER_KEY, JSON.stringify(user));
      set({ user });
    } catch {
      // The profile stays as it was.
    }
  },

  logout: () => {
    for (const key of SESSION_KEYS) removeKey(key);
    set((s) => ({
      token: null,
      user: null,
      orgId: null,
      outlets: [],
      outletId: null,
      viewAllOutlets: false,
      sessionSerial: s.sessionSerial + 1,
    }));
    for (const listener of [...signOutListeners]) listener();
  },
}));

// A renewed access token reaches the store in memory too, so realtime subscribers reconnect with
// it; `sessionSerial` stays, so the start-up sequence does not run again.
onAccessTokenRefreshed((token) => {
  if (useAuthStore.getState().token !== null) useAuthStore.setState({ token });
});
