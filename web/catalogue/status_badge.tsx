// The stock documents' status badges: each status has its own label and colours.
export interface StatusLook {
  label: string;
  bg: string;
  fg: string;
}

export function StatusBadge({ look, status }: { look: StatusLook | undefined; status: string }) {
  return (
    <span
      data-status={status}
      style={{ background: look?.bg ?? '#F3F4F6', color: look?.fg ?? '#374151' }}
      className="inline-flex items-center whitespace-nowrap rounded-full px-2.5 py-0.5 text-xs font-semibold"
    >
      {look?.label ?? status}
    </span>
  );
}
