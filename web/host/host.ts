// The page's one door to the native host. Inside the desktop program the host installs
// window.__QUILBY__; elsewhere (a browser, tests) every caller takes its fallback.

export interface QuilbyHostBridge {
  /** Sends one command; resolves with the reply's JSON text, rejects with the error text. */
  invokeRaw(cmd: string, argsJson: string): Promise<string>;
}

declare global {
  interface Window {
    __QUILBY__?: QuilbyHostBridge;
  }
}

export function isDesktopHost(): boolean {
  return typeof window !== 'undefined' && window.__QUILBY__ !== undefined;
}

function bridge(): QuilbyHostBridge {
  const b = typeof window !== 'undefined' ? window.__QUILBY__ : undefined;
  if (!b) throw new Error('not running inside the desktop host');
  return b;
}

/** Sends a command with already-serialised arguments and hands back the raw JSON reply, for
 *  callers that must keep 64-bit integers exact. */
export async function invokeJson(cmd: string, argsJson = '{}'): Promise<string> {
  return bridge().invokeRaw(cmd, argsJson);
}

/** Invokes a host command; resolves with its JSON reply or rejects with the plain error text. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await invokeJson(cmd, JSON.stringify(args));
  return JSON.parse(reply) as T;
}
