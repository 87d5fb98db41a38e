import { useEffect, useState } from 'react';
import { invoke, isDesktopHost } from '../host';
import logoIcon from './assets/logo_icon.png';

/** The version the host reports, inside the desktop host only. */
export function useHostVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopHost()) return;
    invoke<string>('get_app_version').then(setVersion, () => setVersion(null));
  }, []);
  return version;
}

export function AppVersion({ className = '' }: { className?: string }) {
  const version = useHostVersion();
  if (!version) return null;
  return (
    <p data-testid="app-version" className={`text-xs text-[var(--text3)] ${className}`}>
      v{version}
    </p>
  );
}

/** The product's mark with its name. */
export function FullLogo({ size = 'lg' }: { size?: 'md' | 'lg' }) {
  const big = size === 'lg';
  return (
    <div className="flex items-center gap-3" role="img" aria-label="Quilby">
      <img src={logoIcon} alt="Quilby" className={big ? 'h-16 w-16' : 'h-11 w-11'} />
      <span className={`font-bold tracking-tight text-[var(--text)] ${big ? 'text-4xl' : 'text-2xl'}`}>Quilby</span>
    </div>
  );
}
