// The page of each screen id. Pages of features that are not built yet show their title only.
import { Construction } from 'lucide-react';
import type { ComponentType } from 'react';
import { CashierScreen } from '../pos/cashier_screen';
import { OrdersPage } from '../pos/orders/orders_page';
import { PageHeader } from '../ui/page_header';
import { useScreenStore } from '../shared/screen_store';
import { HOME_SCREEN, resolveScreen, SCREEN_TITLES } from './screens';

/** Screen id to page; each feature adds its pages here (lazily loaded) as it is built. */
// The cashier screen is the main road and loads with the main script.
const SCREEN_PAGES: Partial<Record<string, ComponentType>> = { pos: CashierScreen, orders: OrdersPage };

export function PlaceholderPage({ screenId }: { screenId: string }) {
  return (
    <div className="flex min-h-full flex-col" data-screen={screenId}>
      <PageHeader title={SCREEN_TITLES[screenId] ?? screenId} />
      <div className="flex flex-1 flex-col items-center justify-center gap-2 p-10 text-center text-[var(--text2)]">
        <Construction size={32} className="text-[var(--text3)]" />
        <p className="text-sm">Halaman ini belum tersedia di versi ini.</p>
      </div>
    </div>
  );
}

export function ScreenPage({ screenId }: { screenId: string }) {
  const id = resolveScreen(screenId);
  const Page = SCREEN_PAGES[id];
  return Page ? <Page /> : <PlaceholderPage screenId={id} />;
}

/** The cashier screen's stand-in: the full window, with a way back to the menu. */
export function CashierPlaceholder() {
  const setScreen = useScreenStore((s) => s.setScreen);
  const Page = SCREEN_PAGES.pos;
  if (Page) return <Page />;
  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-3 bg-[var(--bg)] text-[var(--text2)]" data-screen="pos">
      <h1 className="text-xl font-semibold text-[var(--text)]">{SCREEN_TITLES.pos}</h1>
      <p className="text-sm">Halaman ini belum tersedia di versi ini.</p>
      <button
        type="button"
        onClick={() => setScreen(HOME_SCREEN)}
        className="rounded-lg bg-[var(--accent)] px-4 py-2 text-sm font-semibold text-white"
      >
        Kembali ke Beranda
      </button>
    </div>
  );
}
