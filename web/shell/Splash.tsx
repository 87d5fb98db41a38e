import { useEffect, useState } from 'react';
import { invoke, isDesktopHost } from '../host';
import logoIcon from './assets/logo-icon.png';

/** Product name and, inside the desktop host, the version the host reports. */
export function Splash() {
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    if (!isDesktopHost()) return;
    invoke<string>('get_app_version').then(setVersion, () => setVersion(null));
  }, []);

  return (
    <main className="flex h-screen flex-col items-center justify-center gap-3 bg-slate-50 text-slate-800">
      <img src={logoIcon} alt="" className="h-20 w-20" />
      <h1 className="text-4xl font-bold tracking-tight">Quilby</h1>
      {version && (
        <p data-testid="app-version" className="text-sm text-slate-500">
          v{version}
        </p>
      )}
    </main>
  );
}
