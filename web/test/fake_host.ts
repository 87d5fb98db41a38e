// A desktop host for page tests: each command is recorded and answered by the test's function
// (a thrown error is the command's failure).
type Answer = (cmd: string, args: Record<string, unknown>) => unknown;

export type SentCommand = [string, Record<string, unknown>];

export function installFakeHost(answer: Answer): SentCommand[] {
  const sent: SentCommand[] = [];
  window.__QUILBY__ = {
    invokeRaw: async (cmd, argsJson) => {
      const args = JSON.parse(argsJson) as Record<string, unknown>;
      sent.push([cmd, args]);
      return JSON.stringify((await answer(cmd, args)) ?? null);
    },
  };
  return sent;
}

export function removeFakeHost(): void {
  delete window.__QUILBY__;
}
