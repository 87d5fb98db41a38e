// Runs the end-to-end journeys one at a time: they share the X display and the cloud's port.
import { spawnSync } from 'node:child_process';

const r = spawnSync(process.execPath, ['--test', '--test-concurrency=1', '--test-timeout=240000', import.meta.dirname], {
  stdio: 'inherit',
  // A journey whose process never ends must fail the run, not hold it.
  timeout: 20 * 60 * 1000,
  killSignal: 'SIGKILL',
});
if (r.error) console.error(`end-to-end run stopped: ${r.error.message}`);
process.exit(r.status ?? 1);
