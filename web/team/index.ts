import {
  AlarmClock,
  ClipboardList,
  History,
  ListChecks,
  Megaphone,
  MessageCircle,
  Repeat,
  Sparkles,
  Zap,
} from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES } from '../shared/menu_rules';
import { PlaceholderPage } from '../ui/placeholder_page';
import { NotificationBell } from './notification_bell';
import { useUnreadChatTotal } from './unread/use_unread_chat_total';

const useUnreadChats = () => useUnreadChatTotal().total;

export const team: FeatureDeclaration = {
  name: 'team',
  screens: {
    chat: { page: PlaceholderPage },
    chatRoom: { page: PlaceholderPage, title: 'Ruang Chat' },
    quickTasks: { page: PlaceholderPage },
    announcements: { page: PlaceholderPage },
    shiftHandover: { page: PlaceholderPage },
    archivedRooms: { page: PlaceholderPage },
    kudos: { page: PlaceholderPage },
    templates: { page: PlaceholderPage },
    recurring: { page: PlaceholderPage },
    autoDetection: { page: PlaceholderPage },
    autoRules: { page: PlaceholderPage },
  },
  entries: [
    {
      id: 'chat',
      label: 'Chat',
      icon: MessageCircle,
      group: 'comms',
      position: 10,
      badge: { useCount: useUnreadChats, look: 'unread' },
    },
    { id: 'quickTasks', label: 'Tugas', icon: ListChecks, group: 'comms', position: 20 },
    { id: 'announcements', label: 'Pengumuman', icon: Megaphone, group: 'comms', position: 30 },
    { id: 'shiftHandover', label: 'Handover', icon: Repeat, group: 'comms', position: 40 },
    { id: 'archivedRooms', label: 'Riwayat Grup', icon: History, roles: HR_ADMIN_ROLES, group: 'comms', position: 50 },
    { id: 'kudos', label: 'Apresiasi', icon: Sparkles, group: 'comms', position: 60 },
    { id: 'templates', label: 'Template Tugas', icon: ClipboardList, group: 'comms', position: 70 },
    { id: 'recurring', label: 'Tugas Berulang', icon: AlarmClock, group: 'comms', position: 80 },
    { id: 'autoDetection', label: 'Keyword Otomatis', icon: Zap, group: 'comms', position: 90 },
    { id: 'autoRules', label: 'Rule POS Otomatis', icon: Zap, group: 'comms', position: 100 },
  ],
  slots: { headerBell: NotificationBell },
};
