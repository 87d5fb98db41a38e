// Method ids of the split bill and the gateway: which are charged through the gateway, under
// which gateway id, and how each is labelled.

const LABELS: Record<string, string> = {
  cash: 'Tunai',
  qris_toko: 'QRIS Toko',
  edc_debit: 'EDC Debit',
  edc_credit: 'EDC Kredit',
  edc_gpn: 'EDC GPN',
  qris: 'QRIS',
  gopay: 'GoPay',
  shopeepay: 'ShopeePay',
  ovo: 'OVO',
  dana: 'DANA',
  bank_bca: 'Transfer BCA',
  bank_bni: 'Transfer BNI',
  bank_bri: 'Transfer BRI',
  bank_mandiri: 'Transfer Mandiri',
  bank_permata: 'Transfer Permata',
};

const WALLETS = ['gopay', 'shopeepay', 'ovo', 'dana'];
const BANKS = ['bca', 'bni', 'bri', 'mandiri', 'permata'];

/** The gateway id a method is charged under, or null for a method paid at the counter. The
 *  settings' ids ("gopay", "bank_bca") and the gateway's own ("ewallet_gopay", "va_bca") both
 *  answer, so no digital method is ever recorded as paid without a charge. */
export function gatewayIdFor(method: string): string | null {
  if (method === 'qris' || method.startsWith('ewallet_') || method.startsWith('va_')) return method;
  if (WALLETS.includes(method)) return `ewallet_${method}`;
  if (method.startsWith('bank_') && BANKS.includes(method.slice(5))) return `va_${method.slice(5)}`;
  return null;
}

export function isGatewayMethod(method: string | null | undefined): boolean {
  return !!method && gatewayIdFor(method) !== null;
}

/** The settings' id behind a gateway id: "ewallet_gopay" is "gopay", "va_bca" is "bank_bca". */
export function baseMethodId(method: string): string {
  if (method.startsWith('ewallet_')) return method.slice(8);
  if (method.startsWith('va_')) return `bank_${method.slice(3)}`;
  return method;
}

/** The split bill's label; unknown ids show as themselves. */
export function splitMethodLabel(method: string): string {
  return LABELS[baseMethodId(method)] ?? method;
}

/** The history's label: unknown ids with their first "_" as a space. */
export function paymentLabel(method: string): string {
  return LABELS[baseMethodId(method)] ?? method.replace('_', ' ');
}
