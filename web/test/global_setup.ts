// One quilby-server for the whole web test run. Tests that need the server read its address
// through `inject('quilbyServer')`; when the binary is missing only those tests fail, with the
// reason, and tests of the page alone still run.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';
import { type RunningServer, startServer } from './server_process';
import type { DemoOrganisation, QuilbyServerInfo } from './server_info';

function readDemo(): DemoOrganisation {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const seed = JSON.parse(readFileSync(path.resolve(here, '../../server/seed/demo.json'), 'utf8')) as {
    organization: { slug: string };
    users: { key: string; email: string; password: string; pin: string }[];
  };
  const users = Object.fromEntries(
    seed.users.map((u) => [u.key, { email: u.email, password: u.password, pin: u.pin }]),
  );
  return { orgSlug: seed.organization.slug, users };
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  let server: RunningServer | null = null;
  let info: QuilbyServerInfo;
  try {
    server = await startServer();
    info = { apiBaseUrl: server.apiBaseUrl, demo: readDemo() };
  } catch (error) {
    info = { error: error instanceof Error ? error.message : String(error) };
  }
  project.provide('quilbyServer', info);
  return async () => {
    await server?.stop();
  };
}
