export function joinClassNames(...names: (string | false | null | undefined | 0)[]): string {
  return names.filter(Boolean).join(' ');
}
