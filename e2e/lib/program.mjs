// Starts the real program under WebKitWebDriver with a private data folder and hands back a
// selenium session driving its window "main".
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Builder } from 'selenium-webdriver';

const root = path.resolve(import.meta.dirname, '..', '..');
export const buildDir = process.env.QUILBY_BUILD_DIR ?? path.join(root, 'build');
export const programPath = path.join(buildDir, 'src', 'quilby');

export async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const ok = await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1', () => { s.end(); resolve(true); });
      s.on('error', () => resolve(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`nothing listens on port ${port}`);
}

/** Every process below `pid`: the program WebKitWebDriver started and its web processes. */
function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // The process ended while we looked.
    }
  }
  const found = [];
  const walk = (p) => {
    for (const c of children.get(p) ?? []) {
      found.push(c);
      walk(c);
    }
  };
  walk(pid);
  return found;
}

/**
 * `sysClassTty`: a folder that the program sees as /sys/class/tty (its serial ports), in a mount
 * namespace of its own; the rest of the machine keeps the real one. Takes root.
 */
export async function startProgram({ env = {}, dataHome, sysClassTty } = {}) {
  const home = dataHome ?? mkdtempSync(path.join(os.tmpdir(), 'quilby-e2e-'));
  const port = await freePort();
  const driverArgs = [`--port=${port}`, '--host=127.0.0.1'];
  const [command, args] = sysClassTty
    ? ['unshare', ['-m', 'sh', '-c', 'mount --bind "$0" /sys/class/tty && exec WebKitWebDriver "$@"', sysClassTty, ...driverArgs]]
    : ['WebKitWebDriver', driverArgs];
  const driverProcess = spawn(command, args, {
    env: { ...process.env, XDG_DATA_HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'), ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driverProcess.stderr.on('data', (d) => { driverLog += d; });
  await waitForPort(port, 10000);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: 'quilby',
      'webkitgtk:browserOptions': { binary: programPath, args: ['--automation'] },
    })
    .build();
  return {
    driver,
    dataHome: home,
    driverLog: () => driverLog,
    async stop({ keepData = false } = {}) {
      // A driver that no longer answers must not keep the journey's process alive.
      const quit = driver.quit().catch(() => {
        // The window may already be gone.
      });
      await Promise.race([quit, new Promise((r) => setTimeout(r, 10000).unref())]);
      for (const pid of descendants(driverProcess.pid)) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // Already gone.
        }
      }
      driverProcess.kill('SIGKILL');
      driverProcess.stderr.destroy();
      driverProcess.unref();
      if (!keepData && !dataHome) rmSync(home, { recursive: true, force: true });
    },
  };
}

/** Calls a host command from the page and answers {ok} or {error}. */
export async function invokeFromPage(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__QUILBY__.invokeRaw(arguments[0], JSON.stringify(arguments[1]))
       .then((r) => done({ ok: JSON.parse(r) }), (e) => done({ error: String(e) }));`,
    cmd,
    args,
  );
}

/** Window titles as the X server knows them. */
export function xWindowTitles() {
  const out = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  return [...out.matchAll(/^\s+0x[0-9a-f]+ "([^"]*)"/gm)].map((m) => m[1]);
}
