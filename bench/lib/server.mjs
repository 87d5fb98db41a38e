// A quilby-server of a benchmark's own: a fresh database in a temporary folder, any free port, the
// demo organisation seeded. Resolves once it listens, with its API address and its stop.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function startServer(binary, folderPrefix) {
  const dir = mkdtempSync(path.join(os.tmpdir(), folderPrefix));
  const child = spawn(binary, ['--port', '0', '--db', path.join(dir, 'server.db')], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.once('exit', (code) => reject(new Error(`quilby-server exited with ${code}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /quilby-server listening on (http:\/\/\S+)/.exec(out);
      if (m) {
        child.removeAllListeners('exit');
        child.stdout.resume();
        resolve({ api: `${m[1]}/api/v1`, stop: () => { child.kill('SIGTERM'); rmSync(dir, { recursive: true, force: true }); } });
      }
    });
  });
}
