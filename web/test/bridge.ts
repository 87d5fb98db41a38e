// The real native store for the web tests: a quilby-bridge process per local store, answering
// the page's host commands over its standard input and output. `installBridge` makes it the
// page's host (window.__QUILBY__), so LocalDb and the writers run their real SQL against it.
import { type ChildProcess, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const realSetTimeout = globalThis.setTimeout;
const realClearTimeout = globalThis.clearTimeout;
const STOP_LIMIT_MS = 5_000;

export function bridgeBinary(): string {
  if (process.env.QUILBY_BRIDGE) return process.env.QUILBY_BRIDGE;
  const here = path.dirname(fileURLToPath(import.meta.url));
  const buildDir = process.env.QUILBY_BUILD_DIR ?? path.resolve(here, '../../build');
  return path.join(buildDir, 'tools', 'quilby-bridge');
}

export interface LocalStore {
  /** XDG_DATA_HOME of the process; the file is id.quilby.pos/quilby.db below it. */
  dataHome: string;
  /** Sends one command with its arguments as JSON text; resolves with the reply's JSON text. */
  invokeRaw(cmd: string, argsJson: string): Promise<string>;
  /** Commands sent so far. */
  readonly calls: number;
  stop(): Promise<void>;
}

interface Pending {
  resolve(text: string): void;
  reject(reason: string): void;
}

// The bridge prints answers with sorted members: {"id":n,"ok":<reply>} or {"error":"…","id":n}.
const OK_LINE = /^\{"id":(\d+),"ok":([\s\S]*)\}$/;

/** Starts a bridge over a fresh data folder (or the given one, to reopen a store). */
export function startLocalStore(options: { dataHome?: string } = {}): LocalStore {
  const binary = bridgeBinary();
  if (!existsSync(binary)) throw new Error(`quilby-bridge not found at ${binary}; build it first (make build)`);
  const ownDir = options.dataHome === undefined;
  const dataHome = options.dataHome ?? mkdtempSync(path.join(tmpdir(), 'quilby-store-'));
  const child: ChildProcess = spawn(binary, [], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let calls = 0;
  let stderr = '';
  let exited: string | null = null;
  let stopping = false;

  child.stderr?.on('data', (chunk: Buffer) => {
    stderr = (stderr + chunk.toString()).slice(-4000);
  });
  const failAll = (why: string) => {
    exited = why;
    for (const p of pending.values()) p.reject(why);
    pending.clear();
  };
  child.once('error', (e) => failAll(`quilby-bridge: ${e.message}`));
  child.once('exit', (code, signal) => failAll(`quilby-bridge exited (${code ?? signal}) ${stderr}`));

  createInterface({ input: child.stdout! }).on('line', (line) => {
    const ok = OK_LINE.exec(line);
    if (ok) {
      const id = Number(ok[1]);
      pending.get(id)?.resolve(ok[2]);
      pending.delete(id);
      return;
    }
    const answer = JSON.parse(line) as { id: number | null; error?: string };
    const id = answer.id ?? -1;
    pending.get(id)?.reject(answer.error ?? line);
    pending.delete(id);
  });

  return {
    dataHome,
    get calls() {
      return calls;
    },
    invokeRaw(cmd, argsJson) {
      // A page effect that outlives its test asks a store already stopped: it gets no answer,
      // as from a host that is gone, instead of an error in the next test.
      if (stopping) return new Promise<string>(() => {});
      if (exited !== null) return Promise.reject(exited);
      const id = nextId++;
      calls += 1;
      // Built as text so the arguments reach the store digit for digit.
      const line = `{"id":${id},"cmd":${JSON.stringify(cmd)},"args":${argsJson}}\n`;
      return new Promise<string>((resolve, reject) => {
        pending.set(id, { resolve, reject });
        child.stdin!.write(line);
      });
    },
    stop() {
      stopping = true;
      return new Promise<void>((resolve) => {
        const finish = () => {
          if (ownDir) rmSync(dataHome, { recursive: true, force: true });
          resolve();
        };
        if (child.exitCode !== null || child.signalCode !== null) {
          finish();
          return;
        }
        const killTimer = realSetTimeout(() => child.kill('SIGKILL'), STOP_LIMIT_MS);
        child.once('exit', () => {
          realClearTimeout(killTimer);
          finish();
        });
        child.stdin!.end();
      });
    },
  };
}

let current: LocalStore | null = null;

/** Makes `invokeRaw` the page's host: every host command of the page goes through it. */
export function installHost(invokeRaw: LocalStore['invokeRaw']): void {
  window.__QUILBY__ = { invokeRaw };
}

/** No host any more: the page is a plain browser page again. */
export function removeHost(): void {
  current = null;
  delete window.__QUILBY__;
}

/** Makes `store` the page's host. Stores can be swapped, as when one test plays two devices. */
export function installBridge(store: LocalStore): void {
  current = store;
  installHost((cmd, argsJson) => (current ? current.invokeRaw(cmd, argsJson) : Promise.reject('no local store')));
}

/** A started and installed store with `db_init` done. */
export async function openLocalStore(options: { dataHome?: string } = {}): Promise<LocalStore> {
  const store = startLocalStore(options);
  installBridge(store);
  await store.invokeRaw('db_init', '{}');
  return store;
}
