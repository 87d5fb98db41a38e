// Start-up: time from spawning to the first paint after loading, and peak memory of the process
// with its web processes, for the program and for a bare WebKitGTK window, medians of 7 runs.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const build = process.argv[2] ?? 'build';
const programs = {
  quilby: path.join(build, 'src', 'quilby'),
  bare: path.join(build, 'bench', 'startup_bare_window'),
};

function peakKiB(pid) {
  const status = (p) => {
    try { return readFileSync(`/proc/${p}/status`, 'utf8'); } catch { return ''; }
  };
  const hwm = (s) => Number(/VmHWM:\s+(\d+)/.exec(s)?.[1] ?? 0);
  let total = hwm(status(pid));
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const s = status(entry);
    if (Number(/PPid:\s+(\d+)/.exec(s)?.[1]) === pid) total += hwm(s);
  }
  return total;
}

function once(binary) {
  return new Promise((resolve, reject) => {
    const home = mkdtempSync(path.join(os.tmpdir(), 'quilby-bench-'));
    const started = process.hrtime.bigint();
    const child = spawn(binary, [], {
      env: { ...process.env, XDG_DATA_HOME: home, QUILBY_EXIT_AFTER_FIRST_PAINT: '1' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let result = null;
    child.stderr.on('data', (d) => {
      if (!result && String(d).includes('first-paint')) {
        result = { ms: Number(process.hrtime.bigint() - started) / 1e6, kib: peakKiB(child.pid) };
      }
    });
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.on('exit', () => {
      clearTimeout(timer);
      rmSync(home, { recursive: true, force: true });
      result ? resolve(result) : reject(new Error(`${binary} never painted`));
    });
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const runs = 7;
const results = {};
for (const [name, binary] of Object.entries(programs)) {
  const ms = [];
  const kib = [];
  await once(binary); // warm the file cache
  for (let i = 0; i < runs; i++) {
    const r = await once(binary);
    ms.push(r.ms);
    kib.push(r.kib);
  }
  results[name] = { ms: median(ms), mib: median(kib) / 1024 };
  console.log(`${name.padEnd(7)} first paint ${results[name].ms.toFixed(0)} ms, peak RSS ${results[name].mib.toFixed(0)} MiB`);
}
console.log(`start-up ratio (quilby / bare window): ${(results.quilby.ms / results.bare.ms).toFixed(2)}x (target <= 1.5x)`);
console.log(`memory ratio (quilby / bare window): ${(results.quilby.mib / results.bare.mib).toFixed(2)}x`);
