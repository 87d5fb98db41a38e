import { useEffect, useState } from 'react';
import { UnsentChangesError, useSeedingStore } from '../local-data';
import { useAuthStore } from '../cloud/auth_store';
import { runStartupSequence, startupErrorText, stopSessionLoops } from './startup_sequence';

export type StartupPhase = 'idle' | 'running' | 'ready';

/**
 * Runs the start-up sequence once per session start. Keyed to `sessionSerial`, so a renewed
 * access token does not run it again; a sequence of a session that has ended applies nothing.
 */
export function useStartupSequence(): StartupPhase {
  const serial = useAuthStore((s) => s.sessionSerial);
  const hasToken = useAuthStore((s) => s.token !== null);
  const [state, setState] = useState<{ serial: number; phase: StartupPhase }>({ serial: -1, phase: 'idle' });

  useEffect(() => {
    if (useAuthStore.getState().token === null) return;
    let live = true;
    const isCurrent = () =>
      live && useAuthStore.getState().sessionSerial === serial && useAuthStore.getState().token !== null;
    setState({ serial, phase: 'running' });
    runStartupSequence(isCurrent).then(
      (finished) => {
        if (finished && isCurrent()) setState({ serial, phase: 'ready' });
      },
      (error: unknown) => {
        if (!isCurrent()) return;
        console.error('Start-up failed:', error);
        // Refused to wipe another organisation's unsent changes: the user signs out and back in
        // to that organisation to send them.
        useSeedingStore
          .getState()
          .setError(startupErrorText(error), { signOutOffered: error instanceof UnsentChangesError });
        // The interface is shown all the same, under the overlay.
        setState({ serial, phase: 'ready' });
      },
    );
    return () => {
      live = false;
      stopSessionLoops();
    };
  }, [serial]);

  if (!hasToken) return 'idle';
  // Until the effect of a new session has run, that session is still starting.
  return state.serial === serial ? state.phase : 'running';
}
