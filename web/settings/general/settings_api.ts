// The settings page's requests to the cloud service. Secrets typed here (PINs, codes) travel
// only in request bodies, never in addresses, so no log or error entry can hold them.
import { api } from '../../cloud/api';

export async function saveModules(enabledModules: string[]): Promise<void> {
  await api.put('/settings/modules', { enabled_modules: enabledModules });
}

/** Whether the owner PIN itself is set (the gate also counts the owners' and managers' own). */
export async function ownerPinIsSet(): Promise<boolean> {
  const d = (await api.get<{ has_pin?: boolean; owner_pin_set?: boolean }>('/owner-pin-status')).data;
  return typeof d?.owner_pin_set === 'boolean' ? d.owner_pin_set : d?.has_pin === true;
}

export async function setOwnerPin(pin: string): Promise<void> {
  await api.post('/owner-pin/set', { pin });
}

export async function changeOwnerPin(oldPin: string, newPin: string): Promise<void> {
  await api.post('/owner-pin/change', { old_pin: oldPin, new_pin: newPin });
}

export async function removeOwnerPin(pin: string): Promise<void> {
  await api.post('/owner-pin/remove', { pin });
}

export async function twoFactorEnabled(): Promise<boolean> {
  return (await api.get<{ enabled?: boolean }>('/auth/2fa/status')).data?.enabled === true;
}

export interface TwoFactorSetup {
  secret: string;
  otpauth_url: string;
}

export async function startTwoFactor(): Promise<TwoFactorSetup> {
  const d = (await api.post<Partial<TwoFactorSetup>>('/auth/2fa/setup', {})).data;
  if (typeof d?.secret !== 'string' || typeof d.otpauth_url !== 'string') throw new Error('no setup');
  return { secret: d.secret, otpauth_url: d.otpauth_url };
}

export async function enableTwoFactor(code: string): Promise<string[]> {
  const d = (await api.post<{ recovery_codes?: unknown }>('/auth/2fa/enable', { code })).data;
  return Array.isArray(d?.recovery_codes) ? d.recovery_codes.map(String) : [];
}

export async function disableTwoFactor(code: string): Promise<void> {
  await api.post('/auth/2fa/disable', { code });
}

export interface ReceiptTemplate {
  store_name: string;
  store_address: string;
  store_phone: string;
  header_text: string;
  footer_text: string;
  show_logo: boolean;
  show_address: boolean;
  show_phone: boolean;
  show_cashier: boolean;
  paper_width: 58 | 80;
}

const text = (v: unknown) => (typeof v === 'string' ? v : '');
const flag = (v: unknown) => v !== false;

export async function loadReceiptTemplate(): Promise<ReceiptTemplate> {
  const d = ((await api.get('/settings/receipt-template')).data ?? {}) as Record<string, unknown>;
  return {
    store_name: text(d.store_name),
    store_address: text(d.store_address),
    store_phone: text(d.store_phone),
    header_text: text(d.header_text),
    footer_text: text(d.footer_text),
    show_logo: flag(d.show_logo),
    show_address: flag(d.show_address),
    show_phone: flag(d.show_phone),
    show_cashier: flag(d.show_cashier),
    paper_width: d.paper_width === 80 ? 80 : 58,
  };
}

export async function saveReceiptTemplate(template: ReceiptTemplate): Promise<void> {
  await api.put('/settings/receipt-template', template);
}

export async function loadEnabledMethods(): Promise<string[]> {
  const d = (await api.get<{ methods?: unknown }>('/settings/payment-methods')).data;
  if (!Array.isArray(d?.methods)) throw new Error('no methods in the answer');
  return d.methods.filter((m): m is string => typeof m === 'string');
}

export async function saveEnabledMethods(methods: string[]): Promise<void> {
  await api.put('/settings/payment-methods', { methods });
}

export interface ShopQris {
  hasQris: boolean;
  imageUrl: string | null;
}

export async function loadShopQris(outletId: string): Promise<ShopQris> {
  const d = ((await api.get('/settings/qris-toko', { outlet_id: outletId })).data ?? {}) as Record<string, unknown>;
  const url = typeof d.image_url === 'string' && d.image_url ? d.image_url : null;
  return { hasQris: d.has_qris === true && url !== null, imageUrl: url };
}

export async function uploadShopQris(outletId: string, file: File): Promise<void> {
  const form = new FormData();
  form.append('image', file);
  form.append('outlet_id', outletId);
  await api.put('/settings/qris-toko', form);
}

export async function deleteShopQris(outletId: string): Promise<void> {
  await api.delete('/settings/qris-toko', { params: { outlet_id: outletId } });
}

export interface LoyaltyConfig {
  enabled: boolean;
  points_per_rupiah: number;
  earn_description: string;
  points_expiry_days: number;
  redeem_enabled: boolean;
  redeem_value_per_point: number;
  max_redeem_percent: 25 | 50 | 75 | 100;
  tier_silver_points: number;
  tier_gold_points: number;
  tier_platinum_points: number;
}

const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

export async function loadLoyaltyConfig(): Promise<LoyaltyConfig> {
  const d = ((await api.get('/loyalty/config')).data ?? {}) as Record<string, unknown>;
  const percent = num(d.max_redeem_percent, 50);
  return {
    enabled: d.enabled !== false,
    points_per_rupiah: num(d.points_per_rupiah, 10000),
    earn_description: typeof d.earn_description === 'string' ? d.earn_description : '',
    // None stored means the points never expire.
    points_expiry_days: num(d.points_expiry_days, 0),
    redeem_enabled: d.redeem_enabled === true,
    redeem_value_per_point: num(d.redeem_value_per_point, 500),
    max_redeem_percent: percent === 25 || percent === 75 || percent === 100 ? percent : 50,
    tier_silver_points: num(d.tier_silver_points, 100),
    tier_gold_points: num(d.tier_gold_points, 500),
    tier_platinum_points: num(d.tier_platinum_points, 2000),
  };
}

export async function saveLoyaltyConfig(config: LoyaltyConfig): Promise<void> {
  await api.put('/loyalty/config', config);
}

export interface CompSettings {
  max_per_shift: number;
  max_per_day_amount: number;
  max_per_txn_amount: number;
  require_manager_pin: boolean;
  categories: { id: string; label: string }[];
}

export async function loadCompSettings(): Promise<CompSettings> {
  const d = ((await api.get('/transactions/complimentary/settings')).data ?? {}) as Record<string, unknown>;
  const categories = Array.isArray(d.categories)
    ? d.categories
        .filter((c): c is { id: unknown; label: unknown } => c !== null && typeof c === 'object')
        .map((c) => ({ id: String(c.id ?? ''), label: String(c.label ?? '') }))
        .filter((c) => c.id !== '')
    : [];
  return {
    max_per_shift: num(d.max_per_shift, -1),
    max_per_day_amount: num(d.max_per_day_amount, -1),
    max_per_txn_amount: num(d.max_per_txn_amount, -1),
    require_manager_pin: d.require_manager_pin !== false,
    categories,
  };
}

export async function saveCompSettings(settings: CompSettings): Promise<void> {
  await api.put('/transactions/complimentary/settings', settings);
}
