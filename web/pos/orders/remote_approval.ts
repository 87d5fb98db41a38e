// Waiting for an owner or manager to approve a void or refund from another device.
import { approvalStatus } from './orders_api';

export const APPROVAL_POLL_MS = 3000;

export type ApprovalEnd = 'approved' | 'rejected' | 'gone';

/** Polls the request until it is decided; answers the stop. Failed polls keep waiting. */
export function watchApproval(
  id: string,
  onEnd: (end: ApprovalEnd) => void,
  intervalMs = APPROVAL_POLL_MS,
  read = approvalStatus,
): () => void {
  let stopped = false;
  const timer = setInterval(() => {
    void read(id)
      .then((status) => {
        if (stopped) return;
        const end: ApprovalEnd | null =
          status === 'approved'
            ? 'approved'
            : status === 'rejected'
              ? 'rejected'
              : status === 'cancelled' || status === 'expired'
                ? 'gone'
                : null;
        if (!end) return;
        stopped = true;
        clearInterval(timer);
        onEnd(end);
      })
      .catch(() => undefined);
  }, intervalMs);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
