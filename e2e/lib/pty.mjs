// A pseudo-terminal standing in for the serial receipt printer. A small Python helper opens the
// pair, names the far side under /dev (the program prints only to a terminal there, which takes
// root) and hands every byte the program writes back to us as hex lines.
import { spawn } from 'node:child_process';

const HELPER = String.raw`
import os, pty, select, signal, sys, tty
link = sys.argv[1]
master, slave = pty.openpty()
# Raw both ways, so no line-ending rewriting gets between the program and the test.
tty.setraw(master)
tty.setraw(slave)
try:
    os.unlink(link)
except FileNotFoundError:
    pass
os.symlink(os.ttyname(slave), link)
def done(*_):
    try:
        os.unlink(link)
    finally:
        os._exit(0)
signal.signal(signal.SIGTERM, done)
print("ready", flush=True)
while True:
    r, _, _ = select.select([master], [], [], 1.0)
    if not r:
        continue
    try:
        data = os.read(master, 4096)
    except OSError:
        continue
    if data:
        print(data.hex(), flush=True)
`;

export const canNameDevices = () => typeof process.getuid === 'function' && process.getuid() === 0;

/** Opens the pair and links `linkPath` (e.g. /dev/ttyQUILBYE2E0) to its far side. */
export async function openPrinterPty(linkPath) {
  const child = spawn('python3', ['-c', HELPER, linkPath], { stdio: ['ignore', 'pipe', 'pipe'] });
  const chunks = [];
  let pending = '';
  let errors = '';
  child.stderr.on('data', (d) => {
    errors += d;
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the pty helper did not start: ${errors}`)), 10000);
    child.stdout.on('data', (d) => {
      pending += d;
      let nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, nl).trim();
        pending = pending.slice(nl + 1);
        if (line === 'ready') {
          clearTimeout(timer);
          resolve();
        } else if (line) chunks.push(Buffer.from(line, 'hex'));
      }
    });
    exited.then((code) => {
      clearTimeout(timer);
      reject(new Error(`the pty helper exited with ${code}: ${errors}`));
    });
  });
  return {
    path: linkPath,
    /** Everything the far side has received so far. */
    bytes: () => Buffer.concat(chunks),
    async close() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await exited;
    },
  };
}
