// Runs the end-to-end journeys one at a time: they share the X display.
import { spawnSync } from 'node:child_process';
const r = spawnSync(process.execPath, ['--test', '--test-concurrency=1', '--test-timeout=180000', import.meta.dirname],
  { stdio: 'inherit' });
process.exit(r.status ?? 1);
