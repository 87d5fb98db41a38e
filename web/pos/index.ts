export { CashierScreen } from './cashier_screen';
export { ReceiptView } from './receipt/receipt_view';
export { buildReceiptText, toSerialText } from './receipt/receipt_layout';
export { printReceiptText, printerWidth, loadReceiptTemplate } from './receipt/print_receipt';
export { useShiftStore, type CashierShift } from './shift/shift_store';
export type { ReceiptPayment, ReceiptTransaction } from './receipt/receipt_types';
