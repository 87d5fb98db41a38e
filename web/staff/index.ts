import { CalendarDays, CalendarRange, ClipboardCheck, Database, History, ListChecks, Settings, ShieldCheck, Users } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES, MANAGER_ROLES, OWNER_ONLY } from '../shared/menu_rules';
import { PlaceholderPage } from '../ui/placeholder_page';

export const staff: FeatureDeclaration = {
  name: 'staff',
  screens: {
    employees: { page: PlaceholderPage, title: 'Akun Pengguna' },
    wfmEmployees: { page: PlaceholderPage },
    dataRequests: { page: PlaceholderPage },
    wfmShift: { page: PlaceholderPage },
    wfmAttendance: { page: PlaceholderPage },
    wfmAttendanceSettings: { page: PlaceholderPage },
    wfmLeave: { page: PlaceholderPage },
    wfmLeaveTypes: { page: PlaceholderPage },
    nationalHolidays: { page: PlaceholderPage },
    rolePermissions: { page: PlaceholderPage },
    auditLog: { page: PlaceholderPage },
  },
  entries: [
    { id: 'wfmEmployees', label: 'Karyawan (WFM)', icon: Users, roles: MANAGER_ROLES, permission: 'employee.view', group: 'wfm', position: 10 },
    { id: 'wfmShift', label: 'Jadwal Kerja', icon: CalendarRange, roles: MANAGER_ROLES, permission: 'employee.schedule', group: 'wfm', position: 20 },
    { id: 'wfmAttendance', label: 'Laporan Absensi', icon: ClipboardCheck, roles: MANAGER_ROLES, permission: 'wfm.attendance.read', group: 'wfm', position: 30 },
    { id: 'wfmAttendanceSettings', label: 'Pengaturan Absensi', icon: Settings, roles: HR_ADMIN_ROLES, permission: 'wfm.attendance.admin', group: 'wfm', position: 40 },
    { id: 'wfmLeave', label: 'Cuti & Izin', icon: CalendarDays, roles: MANAGER_ROLES, permission: 'wfm.leave.read', group: 'wfm', position: 70 },
    { id: 'wfmLeaveTypes', label: 'Jenis Cuti', icon: ListChecks, roles: HR_ADMIN_ROLES, permission: 'wfm.leave.write', group: 'wfm', position: 80 },
    { id: 'nationalHolidays', label: 'Hari Libur Nasional', icon: CalendarDays, roles: HR_ADMIN_ROLES, permission: 'wfm.leave.write', group: 'wfm', position: 120 },
    { id: 'rolePermissions', label: 'Role & Permission', icon: ShieldCheck, roles: OWNER_ONLY, permission: 'settings.roles', group: 'wfm', position: 130 },
    { id: 'auditLog', label: 'Audit Log', icon: History, roles: HR_ADMIN_ROLES, group: 'wfm', position: 140 },
    { id: 'dataRequests', label: 'Permintaan Data (PDP)', icon: Database, roles: HR_ADMIN_ROLES, permission: 'employee.view', group: 'wfm', position: 150 },
  ],
};
