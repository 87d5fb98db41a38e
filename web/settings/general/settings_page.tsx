// The settings page: the tabs the user may see on the left, the chosen one on the right.
import { useState, type ComponentType } from 'react';
import { Settings } from 'lucide-react';
import { useAuthStore } from '../../cloud/auth_store';
import { PageHeader } from '../../ui/page_header';
import { AppearanceTab } from './appearance_tab';
import { CompTab } from './comp_tab';
import { LoyaltyTab } from './loyalty_tab';
import { ModulesTab } from './modules_tab';
import { OfflineTab } from './offline_tab';
import { PaymentTab } from './payment_tab';
import { PinTab } from './pin_tab';
import { PrinterTab } from './printer_tab';
import { QrisTab } from './qris_tab';
import { ReceiptTab } from './receipt_tab';
import { type SettingsTabId, visibleTabs } from './settings_tabs';
import { TwoFactorTab } from './two_factor_tab';

const PANELS: Record<SettingsTabId, ComponentType> = {
  appearance: AppearanceTab,
  receipt: ReceiptTab,
  printer: PrinterTab,
  payment: PaymentTab,
  qris: QrisTab,
  loyalty: LoyaltyTab,
  comp: CompTab,
  modul: ModulesTab,
  pin: PinTab,
  '2fa': TwoFactorTab,
  offline: OfflineTab,
};

export function SettingsPage() {
  const user = useAuthStore((s) => s.user);
  const tabs = visibleTabs(user);
  const [chosen, setChosen] = useState<SettingsTabId>('appearance');
  const current = tabs.find((t) => t.id === chosen) ?? tabs[0];
  const Panel = PANELS[current.id];

  return (
    <div data-screen="settings" className="min-h-full bg-[var(--surface2)]">
      <PageHeader icon={<Settings size={22} />} title="Pengaturan" subtitle="Konfigurasi bisnis dan outlet" />
      <div className="flex flex-col gap-6 p-6 md:flex-row">
        <nav aria-label="Tab pengaturan" className="w-full shrink-0 space-y-1 md:w-64">
          {tabs.map((t) => (
            <button
              key={t.id}
              type="button"
              data-tab={t.id}
              aria-current={t.id === current.id ? 'page' : undefined}
              onClick={() => setChosen(t.id)}
              className={`block w-full rounded-lg px-3 py-2 text-left ${
                t.id === current.id
                  ? 'bg-[var(--accent-light)] text-[var(--accent)]'
                  : 'text-[var(--text)] hover:bg-[var(--surface)]'
              }`}
            >
              <span className="block text-sm font-semibold">{t.label}</span>
              <span className="block text-xs text-[var(--text3)]">{t.description}</span>
            </button>
          ))}
        </nav>
        <div className="min-w-0 flex-1" data-tab-panel={current.id}>
          <Panel key={current.id} />
        </div>
      </div>
    </div>
  );
}
