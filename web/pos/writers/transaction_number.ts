// The receipt's transaction number. Short enough to read out at the till; the transaction's id,
// not this number, is what identifies a sale.

/** "TRX-" outlet code "-" UTC date (YYYYMMDD) "-" four random hexadecimal characters. */
export function makeTransactionNumber(outletCode?: string | null, at: Date = new Date()): string {
  const code = outletCode ? outletCode : '0000';
  const day = at.toISOString().slice(0, 10).replaceAll('-', '');
  return `TRX-${code}-${day}-${crypto.randomUUID().slice(0, 4)}`;
}
