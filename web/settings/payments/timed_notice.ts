import { useCallback, useEffect, useRef, useState } from 'react';

const NOTICE_MS = 4_000;

/** A notice that shows for four seconds; `after` runs when it goes. */
export function useTimedNotice(): [string | null, (message: string, after?: () => void) => void] {
  const [notice, setNotice] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const show = useCallback((message: string, after?: () => void) => {
    if (timer.current) clearTimeout(timer.current);
    setNotice(message);
    timer.current = setTimeout(() => {
      timer.current = null;
      setNotice(null);
      after?.();
    }, NOTICE_MS);
  }, []);
  return [notice, show];
}
