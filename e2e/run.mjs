// Runs the end-to-end journeys one at a time: they share the X display and the cloud's port.
// The port is the build's cloud address (the content security policy names it), so runs of other
// checkouts on this machine take turns through a lock on it rather than meeting each other's server.
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { cloudPort } from './lib/cloud.mjs';

const lock = path.join(os.tmpdir(), `quilby-e2e-port-${cloudPort()}.lock`);
const r = spawnSync(
  'flock',
  [lock, process.execPath, '--test', '--test-concurrency=1', '--test-timeout=240000', import.meta.dirname],
  {
    stdio: 'inherit',
    // A journey whose process never ends must fail the run, not hold it (a wait for the lock counts).
    timeout: 40 * 60 * 1000,
    killSignal: 'SIGKILL',
  },
);
if (r.error) console.error(`end-to-end run stopped: ${r.error.message}`);
process.exit(r.status ?? 1);
