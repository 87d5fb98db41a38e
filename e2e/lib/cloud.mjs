// quilby-server for the journeys. The page may only reach the cloud address the program was
// built for (the security policy names it), so the server listens on that address's port, read
// from the build's settings.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { buildDir } from './program.mjs';

const root = path.resolve(import.meta.dirname, '..', '..');
export const demo = JSON.parse(readFileSync(path.join(root, 'server', 'seed', 'demo.json'), 'utf8'));
export const demoUser = (key) => demo.users.find((u) => u.key === key);

/** The cloud address the program was built for. */
export function buildApiBaseUrl() {
  const cache = readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8');
  return /^QUILBY_API_BASE_URL:STRING=(.*)$/m.exec(cache)?.[1] ?? 'http://localhost:8080/api/v1';
}

export function cloudPort() {
  const base = buildApiBaseUrl();
  const url = new URL(base);
  if (url.hostname !== 'localhost' && url.hostname !== '127.0.0.1') throw new Error(`the build talks to ${base}, not to a local server`);
  return Number(url.port || (url.protocol === 'https:' ? 443 : 80));
}

function portFree(port) {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.once('error', () => resolve(false));
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolve(true)));
  });
}

/**
 * Starts quilby-server on `port`. Given `dataDir`, the database lives there and outlives the
 * server (a restart passes the same folder); otherwise a private folder goes with `stop`.
 * `accessLog` has it write each request to its log, for journeys that wait on the page's requests.
 * `seed` is an organisation to seed in place of the demo (the demo's layout).
 */
export async function startCloud(port, { dataDir, accessLog = false, seed } = {}) {
  if (!(await portFree(port))) throw new Error(`port ${port} of the build's cloud address is in use; stop what listens there`);
  const dir = dataDir ?? mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-cloud-'));
  const seedArgs = [];
  if (seed) {
    const seedFile = path.join(dir, 'seed.json');
    writeFileSync(seedFile, JSON.stringify(seed));
    seedArgs.push('--seed', seedFile);
  }
  const child = spawn(path.join(buildDir, 'server', 'quilby-server'), ['--port', String(port), '--db', path.join(dir, 'server.db'), '--test', ...(accessLog ? ['--access-log'] : []), ...seedArgs], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (d) => {
    log += d;
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`quilby-server did not start: ${log}`)), 30000);
    child.stdout.on('data', (d) => {
      if (String(d).includes('listening on')) {
        clearTimeout(timer);
        resolve();
      }
    });
    exited.then((code) => {
      clearTimeout(timer);
      reject(new Error(`quilby-server exited with ${code}: ${log}`));
    });
  });
  child.stdout.resume();
  return {
    port,
    dataDir: dir,
    apiBaseUrl: `http://127.0.0.1:${port}/api/v1`,
    log: () => log,
    /** Ends the server (SIGTERM) and waits until it is gone, so the port and the file are free. */
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
      if (!dataDir) rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** Signs a demo user in through the REST API and answers the access token. */
export async function signInByEmail(apiBaseUrl, key) {
  const user = demoUser(key);
  const res = await fetch(`${apiBaseUrl}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: user.email, password: user.password }),
  });
  if (!res.ok) throw new Error(`sign-in of ${key} failed: ${res.status} ${await res.text()}`);
  return (await res.json()).access_token;
}

/** GET against the server: answers {status, body}. */
export async function getJson(apiBaseUrl, token, pathAndQuery) {
  const res = await fetch(`${apiBaseUrl}${pathAndQuery}`, { headers: { Authorization: `Bearer ${token}` } });
  const text = await res.text();
  let body = null;
  try {
    body = JSON.parse(text);
  } catch {
    body = text;
  }
  return { status: res.status, body };
}

/** Requests as `token` at the outlet: (path, method, body) answers {status, body}. */
export function callsAt(apiBaseUrl, token, outletId) {
  return (p, method = 'GET', body) =>
    fetch(`${apiBaseUrl}${p}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', 'X-Outlet-ID': outletId },
      body: body === undefined ? undefined : JSON.stringify(body),
    }).then(async (r) => ({ status: r.status, body: await r.json() }));
}
