import {
  BadgePercent,
  Briefcase,
  Gift,
  Handshake,
  HeartHandshake,
  ListChecks,
  Megaphone,
  MessageCircle,
  MessageSquare,
  PieChart,
  Target,
  Users,
} from 'lucide-react';
import { lazy } from 'react';
import type { FeatureDeclaration } from '../shared/feature';
import { HR_ADMIN_ROLES } from '../shared/menu_rules';
import { PlaceholderPage } from '../ui/placeholder_page';

const CustomersPage = lazy(() => import('./directory/customers_page').then((m) => ({ default: m.CustomersPage })));
const LoyaltyPage = lazy(() => import('./loyalty/loyalty_page').then((m) => ({ default: m.LoyaltyPage })));
const PromotionsPage = lazy(() => import('./promotions/promotions_page').then((m) => ({ default: m.PromotionsPage })));

export const customers: FeatureDeclaration = {
  name: 'customers',
  screens: {
    customers: { page: CustomersPage },
    segmentation: { page: PlaceholderPage },
    loyalty: { page: LoyaltyPage },
    promotions: { page: PromotionsPage },
    whatsapp: { page: PlaceholderPage },
    crmHub: { page: PlaceholderPage },
    crmCustomers: { page: PlaceholderPage },
    crmCustomer360: { page: PlaceholderPage, title: 'Profil Pelanggan 360' },
    crmInbox: { page: PlaceholderPage },
    csAi: { page: PlaceholderPage },
    crmCampaigns: { page: PlaceholderPage },
    crmPipeline: { page: PlaceholderPage },
    crmLeads: { page: PlaceholderPage },
  },
  entries: [
    { id: 'customers', label: 'Data Pelanggan', icon: Users, group: 'crm', position: 10 },
    {
      id: 'crmHub',
      label: 'CRM Pelanggan',
      icon: HeartHandshake,
      permission: 'customer.view',
      group: 'crm',
      position: 20,
    },
    {
      id: 'crmCustomers',
      label: 'Pelanggan 360',
      icon: Target,
      permission: 'customer.view',
      group: 'crm',
      position: 30,
    },
    {
      id: 'crmInbox',
      label: 'Tindak Lanjut',
      icon: ListChecks,
      permission: ['sales.followup', 'customer.view'],
      group: 'crm',
      position: 40,
    },
    {
      id: 'csAi',
      label: 'CS AI',
      icon: MessageSquare,
      permission: ['cs_ai.inbox.view', 'cs_ai.inbox.reply', 'cs_ai.settings.manage', 'settings.outlet'],
      group: 'crm',
      position: 50,
    },
    { id: 'crmLeads', label: 'Leads B2B', icon: Briefcase, permission: 'sales.lead.view', group: 'crm', position: 60 },
    {
      id: 'crmPipeline',
      label: 'Pipeline Deal',
      icon: Handshake,
      permission: 'sales.deal.view',
      group: 'crm',
      position: 70,
    },
    {
      id: 'crmCampaigns',
      label: 'Kampanye',
      icon: Megaphone,
      permission: 'marketing.campaign.view',
      group: 'crm',
      position: 80,
    },
    { id: 'loyalty', label: 'Program Loyalty', icon: Gift, group: 'crm', position: 90 },
    { id: 'promotions', label: 'Promosi & Diskon', icon: BadgePercent, group: 'crm', position: 100 },
    { id: 'segmentation', label: 'Segmentasi Pelanggan', icon: PieChart, group: 'reports', position: 50 },
    {
      id: 'whatsapp',
      label: 'WhatsApp',
      icon: MessageCircle,
      roles: HR_ADMIN_ROLES,
      permission: 'settings.integration',
      group: 'settings',
      position: 30,
    },
  ],
};
