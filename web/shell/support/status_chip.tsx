import { statusLook, TONE_CLASSES } from './support_labels';

export function StatusChip({ status }: { status: string }) {
  const look = statusLook(status);
  return (
    <span
      data-status={status}
      className={`inline-flex shrink-0 items-center rounded-full px-2 py-0.5 text-xs font-medium ${TONE_CLASSES[look.tone]}`}
    >
      {look.label}
    </span>
  );
}
