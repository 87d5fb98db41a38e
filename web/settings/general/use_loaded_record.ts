// A record a tab loads from the service and edits locally. Until a load has succeeded there is
// nothing to save: a failed load shows its failure and offers to load again, and never puts
// stand-in values in the form, which a save would write over the stored record.
import { useCallback, useEffect, useRef, useState } from 'react';

export type LoadState = 'loading' | 'failed' | 'ready';

export interface LoadedRecord<T> {
  state: LoadState;
  value: T | null;
  setValue(update: (current: T) => T): void;
  reload(): void;
}

/** Loads again whenever a value in `deps` changes (the selected outlet); an answer that
 *  arrives after a newer load started is dropped. */
export function useLoadedRecord<T>(load: () => Promise<T>, deps: readonly unknown[]): LoadedRecord<T> {
  const [state, setState] = useState<LoadState>('loading');
  const [value, setStored] = useState<T | null>(null);
  const [round, setRound] = useState(0);
  const latest = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  useEffect(() => {
    const mine = ++latest.current;
    setState('loading');
    setStored(null);
    loadRef.current().then(
      (v) => {
        if (latest.current !== mine) return;
        setStored(v);
        setState('ready');
      },
      () => {
        if (latest.current === mine) setState('failed');
      },
    );
  }, [...deps, round]);

  const setValue = useCallback((update: (current: T) => T) => {
    setStored((current) => (current === null ? current : update(current)));
  }, []);
  const reload = useCallback(() => setRound((r) => r + 1), []);
  return { state, value, setValue, reload };
}
