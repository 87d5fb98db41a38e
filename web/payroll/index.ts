import { Coins, FileText, Gift, ShieldCheck, Wallet } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES, MANAGER_ROLES } from '../shared/menu_rules';
import { PlaceholderPage } from '../ui/placeholder_page';

export const payroll: FeatureDeclaration = {
  name: 'payroll',
  screens: {
    wfmPayroll: { page: PlaceholderPage },
    wfmLoans: { page: PlaceholderPage },
    wfmBPJS: { page: PlaceholderPage },
    wfmTHR: { page: PlaceholderPage },
    wfmPesangon: { page: PlaceholderPage },
  },
  entries: [
    {
      id: 'wfmPayroll',
      label: 'Payroll',
      icon: Wallet,
      roles: MANAGER_ROLES,
      permission: 'wfm.payroll.read',
      group: 'wfm',
      position: 50,
    },
    {
      id: 'wfmLoans',
      label: 'Bon / Kasbon',
      icon: Coins,
      roles: MANAGER_ROLES,
      permission: 'wfm.payroll.read',
      group: 'wfm',
      position: 60,
    },
    {
      id: 'wfmBPJS',
      label: 'BPJS',
      icon: ShieldCheck,
      roles: HR_ADMIN_ROLES,
      permission: 'wfm.compliance.bpjs',
      group: 'wfm',
      position: 90,
    },
    {
      id: 'wfmTHR',
      label: 'THR',
      icon: Gift,
      roles: HR_ADMIN_ROLES,
      permission: 'wfm.compliance.thr',
      group: 'wfm',
      position: 100,
    },
    {
      id: 'wfmPesangon',
      label: 'Pesangon',
      icon: FileText,
      roles: HR_ADMIN_ROLES,
      permission: 'wfm.compliance.pesangon',
      group: 'wfm',
      position: 110,
    },
  ],
};
