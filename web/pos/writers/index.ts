export { writeLocalSale, type LocalSaleInput } from './sale_writer';
export { writeLocalPayment, type LocalPaymentInput } from './payment_writer';
export { makeTransactionNumber } from './transaction_number';
export { hmacSha256Hex } from './integrity_hash';
