// What a receipt is made from: the transaction as the server or the local store answers it, the
// store's template, and what the checkout knows about how the bill was paid.

export interface ReceiptLine {
  product_name?: string | null;
  variant_name?: string | null;
  quantity?: number | string | null;
  unit_price?: number | string | null;
  total?: number | string | null;
}

export interface ReceiptTransaction {
  id?: string | null;
  transaction_number?: string | null;
  completed_at?: string | null;
  created_at?: string | null;
  user_name?: string | null;
  order_type?: string | null;
  table_number?: string | null;
  customer_name?: string | null;
  subtotal?: number | string | null;
  tax_amount?: number | string | null;
  discount_amount?: number | string | null;
  total?: number | string | null;
  items?: ReceiptLine[] | null;
  [key: string]: unknown;
}

export interface ReceiptTemplate {
  store_name?: string | null;
  store_address?: string | null;
  show_address?: boolean | null;
  store_phone?: string | null;
  show_phone?: boolean | null;
  header_text?: string | null;
  footer_text?: string | null;
}

export interface SplitPaymentLine {
  index: number;
  method: string;
  amount: number;
  cashReceived?: number | null;
  changeAmount?: number | null;
  approvalCode?: string | null;
}

export interface AppliedPromo {
  name: string;
  discount: number;
  [key: string]: unknown;
}

/** The checkout's side of the receipt. */
export interface ReceiptPayment {
  taxLabel?: string;
  promoDiscount?: number;
  promos?: AppliedPromo[];
  pointsUsed?: number;
  pointsDiscount?: number;
  pointsEarned?: number;
  pointsBalance?: number;
  earnDescription?: string;
  method?: string | null;
  cashReceived?: number | null;
  splits?: SplitPaymentLine[];
  /** What the customer was charged. Absent for a past transaction: its stored total is. */
  amountCharged?: number | null;
  /** The transaction's own total and discount already hold the checkout's promotion and points
   *  discounts (a sale this checkout wrote), so they are not taken again. */
  discountsInTransaction?: boolean;
}
