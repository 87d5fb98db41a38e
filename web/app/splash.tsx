import { AppVersion, FullLogo } from '../ui/brand';

export function Splash() {
  return (
    <main className="flex h-screen flex-col items-center justify-center gap-4 bg-[var(--bg)] text-[var(--text)]">
      <FullLogo />
      <div
        aria-hidden="true"
        className="h-6 w-6 animate-spin rounded-full border-2 border-[var(--accent-light)] border-t-[var(--accent)]"
      />
      <p className="text-sm text-[var(--text2)]">Memuat...</p>
      <AppVersion />
    </main>
  );
}
