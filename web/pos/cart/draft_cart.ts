// Keeps the cashier's cart across a crash or restart: one saved row per user and outlet,
// written shortly after each change of the cart and put back at start-up.
import toast from 'react-hot-toast';
import { useAuthStore } from '../../cloud/auth_store';
import { type CartItem, type OrderType, useCartStore } from '../../shared/cart_store';
import { LocalDb } from '../../local-data/local_db';

export const DRAFT_SAVE_DELAY_MS = 100;
export const DRAFT_RESTORED_TEXT = 'Keranjang sebelumnya dipulihkan';

/** The saved part of the cart. */
export interface DraftCart {
  items: CartItem[];
  orderType: OrderType;
  tableNumber: string;
  tableId: string | null;
  guestCount: number;
  notes: string;
  customerId: string | null;
  customerName: string;
  draftTxnId: string | null;
}

let saveTimer: ReturnType<typeof setTimeout> | null = null;
let unsubscribe: (() => void) | null = null;

/** "cart_<user>_<outlet>", or null when no user or outlet is chosen. */
export function draftCartId(): string | null {
  const { user, outletId } = useAuthStore.getState();
  const userId = user?.id;
  if (!userId || !outletId) return null;
  return `cart_${userId}_${outletId}`;
}

function currentDraft(): DraftCart {
  const c = useCartStore.getState();
  return {
    items: c.items,
    orderType: c.orderType,
    tableNumber: c.tableNumber,
    tableId: c.tableId,
    guestCount: c.guestCount,
    notes: c.notes,
    customerId: c.customerId,
    customerName: c.customerName,
    draftTxnId: c.draftTxnId,
  };
}

async function saveNow(): Promise<void> {
  const id = draftCartId();
  if (id === null) return;
  const draft = currentDraft();
  try {
    // An emptied cart that still continues a kitchen order keeps its row.
    if (draft.items.length === 0 && !draft.draftTxnId) {
      await LocalDb.execute('DELETE FROM draft_carts WHERE id = ?', [id]);
    } else {
      await LocalDb.execute(
        "INSERT OR REPLACE INTO draft_carts (id, cart_json, updated_at) VALUES (?, ?, datetime('now'))",
        [id, JSON.stringify(draft)],
      );
    }
  } catch {
    // The next change saves again.
  }
}

/** (Re)starts the save timer, so a burst of changes gives one write. */
export function scheduleDraftSave(): void {
  if (saveTimer !== null) clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    saveTimer = null;
    void saveNow();
  }, DRAFT_SAVE_DELAY_MS);
}

/** Drops a pending save. */
export function cancelDraftSave(): void {
  if (saveTimer !== null) clearTimeout(saveTimer);
  saveTimer = null;
}

export function startDraftAutosave(): void {
  if (unsubscribe !== null) return;
  unsubscribe = useCartStore.subscribe(() => scheduleDraftSave());
}

export function stopDraftAutosave(): void {
  unsubscribe?.();
  unsubscribe = null;
  cancelDraftSave();
}

export async function deleteDraftCart(): Promise<void> {
  const id = draftCartId();
  if (id === null) return;
  try {
    await LocalDb.execute('DELETE FROM draft_carts WHERE id = ?', [id]);
  } catch {
    // A stale row is removed by the retention clean-up.
  }
}

/** Puts a saved cart back into an empty cart; true when it did. */
export async function restoreDraftCart(): Promise<boolean> {
  const id = draftCartId();
  if (id === null) return false;
  try {
    const row = await LocalDb.queryOne('SELECT cart_json, updated_at FROM draft_carts WHERE id = ?', [id]);
    const stored = row?.cart_json;
    if (stored === undefined || stored === null) return false;
    let saved: unknown = stored;
    if (typeof stored === 'string') {
      try {
        saved = JSON.parse(stored);
      } catch {
        await deleteDraftCart();
        return false;
      }
    }
    if (saved === null || typeof saved !== 'object' || Array.isArray(saved)) return false;
    const draft = saved as Partial<DraftCart>;
    if (!Array.isArray(draft.items) || draft.items.length === 0) return false;
    if (useCartStore.getState().items.length > 0) return false;
    useCartStore.setState({
      items: draft.items,
      orderType: draft.orderType ?? 'dine_in',
      tableNumber: draft.tableNumber ?? '',
      tableId: draft.tableId ?? null,
      guestCount: draft.guestCount ?? 0,
      notes: draft.notes ?? '',
      customerId: draft.customerId ?? null,
      customerName: draft.customerName ?? '',
      draftTxnId: draft.draftTxnId ?? null,
    });
    toast.success(DRAFT_RESTORED_TEXT, { duration: 3000 });
    return true;
  } catch {
    return false;
  }
}
