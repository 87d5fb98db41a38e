// The file name a download answer proposes, cut to one safe path segment before it can
// become the name of a file on the user's disk.

const NAME_PATTERN = /filename\*?=(UTF-8'')?"?([^";]+)/i;

function safeSegment(name: string): string | undefined {
  const segment = (name.split(/[/\\]/).pop() ?? '').replace(/[\u0000-\u001f\u007f]/g, '').trim();
  if (segment === '' || segment === '.' || segment === '..') return undefined;
  return segment;
}

export function fileNameFromDisposition(header: string): string | undefined {
  const match = NAME_PATTERN.exec(header);
  if (!match) return undefined;
  let name = match[2];
  if (match[1] !== undefined) {
    // The extended form is percent-encoded UTF-8.
    try {
      name = decodeURIComponent(name);
    } catch {
      // Keep it as sent.
    }
  }
  return safeSegment(name);
}
