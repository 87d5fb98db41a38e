// Before every test file: the cloud client talks to the server the global setup started.
import { WebSocket as NodeWebSocket } from 'ws';
import { afterAll, inject } from 'vitest';
import { setApiBaseUrl } from '../cloud/base_url';
import { stopAllServers } from './server_process';
import './server_info';

const info = inject('quilbyServer');
if (info && 'apiBaseUrl' in info) setApiBaseUrl(info.apiBaseUrl);

// jsdom's WebSocket fires its events through undici with jsdom's replaced global Event, which
// Node's EventTarget refuses, so no socket ever opens in this environment. The `ws` client keeps
// its own events and speaks the same protocol to the same server.
globalThis.WebSocket = NodeWebSocket as unknown as typeof WebSocket;

afterAll(stopAllServers);
