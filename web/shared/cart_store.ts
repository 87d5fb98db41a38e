import { create } from 'zustand';
import { onOutletSwitched, onSignOut } from '../cloud/auth_store';

export interface CartItem {
  variantId: string;
  productId: string;
  categoryId: string | null;
  name: string;
  variantName: string;
  /** Whole rupiah. */
  price: number;
  qty: number;
}

export type OrderType = 'dine_in' | 'takeaway' | 'delivery';

interface CartFields {
  items: CartItem[];
  orderType: OrderType;
  tableNumber: string;
  tableId: string | null;
  guestCount: number;
  notes: string;
  customerId: string | null;
  customerName: string;
  /** The kitchen-order transaction this cart continues. */
  draftTxnId: string | null;
  autoPayment: boolean;
  /** The transaction whose held split bill is being resumed. */
  splitResumeTxnId: string | null;
}

export interface CartStore extends CartFields {
  addItem(item: Omit<CartItem, 'qty'> & { qty?: number }): void;
  removeItem(variantId: string): void;
  updateQty(variantId: string, qty: number): void;
  setOrderType(type: OrderType): void;
  setTable(tableNumber: string): void;
  setTableInfo(tableId: string | null, tableNumber?: string | null): void;
  setGuestCount(n: number): void;
  setNotes(text: string): void;
  setCustomer(id: string | null, name: string): void;
  setDraftTxnId(id: string | null): void;
  setAutoPayment(flag: boolean): void;
  setSplitResumeTxnId(id: string | null): void;
  clear(): void;
  /** Sum of price times quantity, each line rounded to a whole rupiah first. */
  subtotal(): number;
  totalItems(): number;
}

const EMPTY_CART: CartFields = {
  items: [],
  orderType: 'dine_in',
  tableNumber: '',
  tableId: null,
  guestCount: 0,
  notes: '',
  customerId: null,
  customerName: '',
  draftTxnId: null,
  autoPayment: false,
  splitResumeTxnId: null,
};

export const useCartStore = create<CartStore>()((set, get) => ({
  ...EMPTY_CART,
  addItem: (item) =>
    set((s) => {
      const existing = s.items.find((line) => line.variantId === item.variantId);
      if (existing) {
        return {
          items: s.items.map((line) => (line === existing ? { ...line, qty: line.qty + 1 } : line)),
        };
      }
      return { items: [...s.items, { ...item, qty: 1 }] };
    }),
  removeItem: (variantId) => set((s) => ({ items: s.items.filter((line) => line.variantId !== variantId) })),
  updateQty: (variantId, qty) =>
    set((s) => ({
      items:
        qty <= 0
          ? s.items.filter((line) => line.variantId !== variantId)
          : s.items.map((line) => (line.variantId === variantId ? { ...line, qty } : line)),
    })),
  setOrderType: (type) =>
    set(type === 'dine_in' ? { orderType: type } : { orderType: type, tableId: null, tableNumber: '', guestCount: 0 }),
  setTable: (tableNumber) => set({ tableNumber }),
  setTableInfo: (tableId, tableNumber) => set({ tableId, tableNumber: tableNumber ?? '' }),
  setGuestCount: (n) => set({ guestCount: n }),
  setNotes: (text) => set({ notes: text }),
  setCustomer: (id, name) => set({ customerId: id, customerName: name }),
  setDraftTxnId: (id) => set({ draftTxnId: id }),
  setAutoPayment: (flag) => set({ autoPayment: flag }),
  setSplitResumeTxnId: (id) => set({ splitResumeTxnId: id }),
  clear: () => set({ ...EMPTY_CART }),
  subtotal: () => get().items.reduce((sum, line) => sum + Math.round(line.price * line.qty), 0),
  totalItems: () => get().items.reduce((sum, line) => sum + line.qty, 0),
}));

// A cart belongs to one session and one outlet.
onSignOut(() => useCartStore.getState().clear());
onOutletSwitched(() => useCartStore.getState().clear());
