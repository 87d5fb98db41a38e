// Names that come from records (a session code, an outlet) end up as file names: they are cut to
// one path segment that every desktop accepts, so they can never point into another folder.
const FORBIDDEN = /[\u0000-\u001f\u007f<>:"/\\|?*]/g;
const MAX_LENGTH = 180;

export function safeFileName(name: string, fallback = 'export'): string {
  let safe = name.replace(FORBIDDEN, '_').trim();
  // Leading dots hide the file; trailing dots and blanks are dropped by Windows.
  safe = safe.replace(/^[.\s]+/, '').replace(/[.\s]+$/, '');
  if (safe.length > MAX_LENGTH) {
    const dot = safe.lastIndexOf('.');
    const ext = dot > 0 && safe.length - dot <= 10 ? safe.slice(dot) : '';
    safe = safe.slice(0, MAX_LENGTH - ext.length) + ext;
  }
  return safe === '' ? fallback : safe;
}

/** "laporan.xlsx", then "laporan (2).xlsx", "laporan (3).xlsx", … */
export function numberedFileName(name: string, n: number): string {
  if (n <= 1) return name;
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}
