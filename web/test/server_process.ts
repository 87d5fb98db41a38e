// Starts a real quilby-server for the web tests: a free loopback port (or a given one), a
// temporary database, and the test flag for the settable clock.
import { type ChildProcess, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const LISTENING = /^quilby-server listening on (http:\/\/\S+)$/;
const START_LIMIT_MS = 20_000;
const STOP_LIMIT_MS = 5_000;
// Tests fake the clock; starting and stopping a process keeps to real time.
const realSetTimeout = globalThis.setTimeout;
const realClearTimeout = globalThis.clearTimeout;

// A test that times out never reaches its own stop; the setup file stops what is left after
// each test file, so no server outlives the run.
const running = new Set<RunningServer>();

export function serverBinary(): string {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const buildDir = process.env.QUILBY_BUILD_DIR ?? path.resolve(here, '../../build');
  return path.join(buildDir, 'server', 'quilby-server');
}

/** The demo organisation's seed, for tests that start a server with a variant of it. */
export function demoSeedPath(): string {
  return path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../server/seed/demo.json');
}

export interface StartOptions {
  /** 0 (the default) picks a free port. */
  port?: number;
  /** A folder for the database; a temporary one (removed at stop) when absent. */
  dataDir?: string;
  /** A seed file in place of the demo organisation's. */
  seed?: string;
}

export interface RunningServer {
  /** "http://127.0.0.1:<port>" */
  origin: string;
  apiBaseUrl: string;
  port: number;
  dataDir: string;
  process: ChildProcess;
  /** Pauses and resumes the process: its sockets stay open but nothing answers. */
  pause(): void;
  resume(): void;
  stop(): Promise<void>;
}

export async function startServer(options: StartOptions = {}): Promise<RunningServer> {
  const binary = serverBinary();
  if (!existsSync(binary)) throw new Error(`quilby-server not found at ${binary}; build it first (make build)`);
  const ownDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(path.join(tmpdir(), 'quilby-web-test-'));
  const child = spawn(
    binary,
    [
      '--port',
      String(options.port ?? 0),
      '--db',
      path.join(dataDir, 'server.db'),
      '--test',
      ...(options.seed ? ['--seed', options.seed] : []),
    ],
    {
      stdio: ['ignore', 'pipe', 'pipe'],
    },
  );

  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => {
    stderr = (stderr + chunk.toString()).slice(-4000);
  });

  const origin = await new Promise<string>((resolve, reject) => {
    let stdout = '';
    const timer = realSetTimeout(
      () => fail(new Error('quilby-server did not report listening in time')),
      START_LIMIT_MS,
    );
    const fail = (error: Error) => {
      realClearTimeout(timer);
      child.kill('SIGKILL');
      reject(new Error(`${error.message}\n${stderr}`));
    };
    child.once('error', fail);
    child.once('exit', (code) => fail(new Error(`quilby-server exited with ${code} before listening`)));
    child.stdout?.on('data', (chunk: Buffer) => {
      stdout += chunk.toString();
      const newline = stdout.indexOf('\n');
      if (newline < 0) return;
      const match = LISTENING.exec(stdout.slice(0, newline).trim());
      realClearTimeout(timer);
      child.removeAllListeners('exit');
      child.stdout?.removeAllListeners('data');
      child.stdout?.resume(); // keep draining the start-up banner
      if (match) resolve(match[1]);
      else fail(new Error(`unexpected first line from quilby-server: ${stdout.slice(0, newline)}`));
    });
  });

  const port = Number(new URL(origin).port);
  let stopped: Promise<void> | null = null;
  const server: RunningServer = {
    origin,
    apiBaseUrl: `${origin}/api/v1`,
    port,
    dataDir,
    process: child,
    pause: () => {
      child.kill('SIGSTOP');
    },
    resume: () => {
      child.kill('SIGCONT');
    },
    stop() {
      stopped ??= new Promise<void>((resolve) => {
        const finish = () => {
          if (ownDir) rmSync(dataDir, { recursive: true, force: true });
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
        child.kill('SIGCONT'); // a paused server cannot act on SIGTERM
        child.kill('SIGTERM');
      });
      return stopped;
    },
  };
  running.add(server);
  child.once('exit', () => running.delete(server));
  return server;
}

export async function stopAllServers(): Promise<void> {
  await Promise.all([...running].map((s) => s.stop()));
}
