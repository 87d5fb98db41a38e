import { useAuthStore } from '../../cloud/auth_store';
import { rootDialogSlot } from '../root_dialog';
import { ApprovalGateModal } from './approval_gate_modal';
import { isApprovalExempt } from '../../shared/approval/exemption';

export interface RequireApprovalOptions {
  surface: string;
  action?: string;
  title?: string;
}

const slot = rootDialogSlot(false);

/**
 * Step-up approval before a sensitive action: true at once for exempt users, otherwise after the
 * owner's PIN or a remote approval; false when the user gives up. The server checks the same
 * surface again when the action's request arrives.
 */
export function requireApproval({ surface, action, title }: RequireApprovalOptions): Promise<boolean> {
  if (isApprovalExempt(useAuthStore.getState().user)) return Promise.resolve(true);
  return slot.open((answer) => (
    <ApprovalGateModal surface={surface} action={action ?? ''} title={title} answer={answer} />
  ));
}
