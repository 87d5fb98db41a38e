import { Component, type ErrorInfo, type ReactNode } from 'react';
import { captureError } from './error_reporting';

interface State {
  error: Error | null;
}

/** Catches a rendering error anywhere below it and offers to try again or reload. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    captureError(error, { extra: { componentStack: info.componentStack ?? '' }, level: 'error' });
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div
        role="alert"
        className="flex h-screen flex-col items-center justify-center gap-3 bg-[var(--bg)] p-6 text-center text-[var(--text)]"
      >
        <div className="text-5xl" aria-hidden="true">
          ⚠️
        </div>
        <h1 className="text-xl font-semibold">Terjadi error pada aplikasi</h1>
        <p className="text-sm text-[var(--text2)]">Tim Quilby sudah dapat notifikasi otomatis. Coba muat ulang.</p>
        <code className="max-w-xl overflow-auto whitespace-pre-wrap rounded-lg bg-[var(--surface2)] px-4 py-3 text-left text-xs">
          {error.message}
        </code>
        <div className="flex gap-2">
          <button
            type="button"
            onClick={() => this.setState({ error: null })}
            className="rounded-lg border border-[var(--border-default)] bg-[var(--surface)] px-4 py-2 text-sm font-medium"
          >
            Coba lagi
          </button>
          <button
            type="button"
            onClick={() => window.location.reload()}
            className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white"
          >
            Muat ulang
          </button>
        </div>
      </div>
    );
  }
}
