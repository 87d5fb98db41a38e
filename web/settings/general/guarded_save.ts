// A save behind the approval gate, as every business tab makes it: the gate, the request, and a
// toast of the outcome (the service's own text when it sends one).
import { useState } from 'react';
import toast from 'react-hot-toast';
import { errorText } from '../../cloud/api_errors';
import { requireApproval, type RequireApprovalOptions } from '../../ui/approval/require_approval';

export interface GuardedSave {
  saving: boolean;
  /** True when the request went through. */
  run(gate: RequireApprovalOptions, request: () => Promise<void>, done: string, failed: string): Promise<boolean>;
}

export function useGuardedSave(): GuardedSave {
  const [saving, setSaving] = useState(false);
  const run: GuardedSave['run'] = async (gate, request, done, failed) => {
    if (!(await requireApproval(gate))) return false;
    setSaving(true);
    try {
      await request();
      toast.success(done);
      return true;
    } catch (e) {
      toast.error(errorText(e, failed));
      return false;
    } finally {
      setSaving(false);
    }
  };
  return { saving, run };
}
