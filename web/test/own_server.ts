// A quilby-server of a test file's own, for pages whose writes must not reach other files: it
// starts before the file's tests, the client talks to it, and it stops after them.
import { cleanup, fireEvent } from '@testing-library/react';
import toast from 'react-hot-toast';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { useAuthStore } from '../cloud/auth_store';
import { setApiBaseUrl } from '../cloud/base_url';
import { signIn, type SignedIn, testServer } from './helpers';
import { answerMatchMedia } from './match_media';
import { type RunningServer, startServer } from './server_process';

export interface OwnServer {
  readonly server: RunningServer;
  readonly owner: SignedIn;
  /** JSON of a request as the owner; throws on a status that is not 2xx. */
  call<T>(path: string, method?: string, body?: unknown): Promise<T>;
  /** The page's session: the user's keys, and the outlet when one is named. */
  signInAs(session: SignedIn, outletId?: string): void;
}

export function useOwnServer(): OwnServer {
  let server: RunningServer | undefined;
  let owner: SignedIn | undefined;
  beforeAll(async () => {
    answerMatchMedia();
    server = await startServer();
    setApiBaseUrl(server.apiBaseUrl);
    owner = await signIn(server.apiBaseUrl, 'owner');
  });
  afterEach(() => {
    // Whatever dialog is still open answers no; toasts of one test stay out of the next.
    fireEvent.keyDown(document, { key: 'Escape' });
    toast.remove();
    cleanup();
  });
  afterAll(async () => {
    localStorage.clear();
    setApiBaseUrl(testServer().apiBaseUrl);
    await server?.stop();
  });
  const started = <T>(v: T | undefined): T => {
    if (v === undefined) throw new Error('the file server has not started');
    return v;
  };
  return {
    get server() {
      return started(server);
    },
    get owner() {
      return started(owner);
    },
    async call<T>(path: string, method = 'GET', body?: unknown): Promise<T> {
      const res = await fetch(`${started(server).apiBaseUrl}${path}`, {
        method,
        headers: { Authorization: `Bearer ${started(owner).access_token}`, 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
      return (await res.json()) as T;
    },
    signInAs(session: SignedIn, outletId?: string) {
      localStorage.clear();
      useAuthStore.getState().setAuth(session.access_token, session.refresh_token, session.user);
      if (outletId) useAuthStore.getState().selectOutlet(outletId);
    },
  };
}
