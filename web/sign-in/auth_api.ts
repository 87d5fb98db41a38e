// The sign-in calls of the cloud service. "/auth/" paths never carry the outlet.
import type { User } from '../cloud/entities';
import { api } from '../cloud/api';
import { ensureDeviceHash } from './device_hash';

export interface SignInAnswer {
  access_token: string;
  refresh_token?: string | null;
  user: User;
}

export type EmailSignInAnswer = SignInAnswer | { two_factor_required: true; pending_token: string };

function signInAnswer(body: unknown): SignInAnswer {
  const b = (body ?? {}) as Partial<SignInAnswer>;
  if (typeof b.access_token !== 'string' || b.access_token === '' || b.user === null || typeof b.user !== 'object') {
    throw new Error('sign-in answer without a session');
  }
  return b as SignInAnswer;
}

/** Names this installation, so the service counts this till's wrong PINs apart from the others'. */
export async function loginWithPin(orgSlug: string, pin: string): Promise<SignInAnswer> {
  const res = await api.post('/auth/login/pin', { org_slug: orgSlug, pin, device_hash: ensureDeviceHash() });
  return signInAnswer(res.data);
}

export async function loginWithEmail(email: string, password: string): Promise<EmailSignInAnswer> {
  const res = await api.post('/auth/login', { email, password, client: 'desktop' });
  const body = (res.data ?? {}) as { two_factor_required?: unknown; pending_token?: unknown };
  if (body.two_factor_required && typeof body.pending_token === 'string' && body.pending_token !== '') {
    return { two_factor_required: true, pending_token: body.pending_token };
  }
  return signInAnswer(res.data);
}

export async function verifyTwoFactor(pendingToken: string, code: string): Promise<SignInAnswer> {
  const res = await api.post('/auth/2fa/verify', { pending_token: pendingToken, code });
  return signInAnswer(res.data);
}

/** Whether registering needs a verified WhatsApp number; a failed question means no. */
export async function otpRequired(): Promise<boolean> {
  try {
    const res = await api.get<{ enabled?: unknown }>('/auth/otp/config');
    return res.data?.enabled === true;
  } catch {
    return false;
  }
}

export interface OtpChallenge {
  challenge_id: string;
  code: string;
  number: string;
  deeplink: string;
  expires_in: number;
}

export async function startOtp(phone: string, deviceHash: string): Promise<OtpChallenge> {
  const res = await api.post('/auth/otp/start', { phone, device_hash: deviceHash });
  const b = (res.data ?? {}) as Partial<OtpChallenge>;
  const expires = Number(b.expires_in);
  return {
    challenge_id: String(b.challenge_id ?? ''),
    code: String(b.code ?? ''),
    number: String(b.number ?? ''),
    deeplink: String(b.deeplink ?? ''),
    expires_in: Number.isFinite(expires) && expires > 0 ? expires : 300,
  };
}

export async function otpStatus(challengeId: string): Promise<{ status: string; phone?: string }> {
  const res = await api.get<{ status?: unknown; phone?: unknown }>('/auth/otp/status', { id: challengeId });
  return {
    status: typeof res.data?.status === 'string' ? res.data.status : '',
    ...(typeof res.data?.phone === 'string' ? { phone: res.data.phone } : {}),
  };
}

export interface RegistrationForm {
  organization_name: string;
  industry_type: string;
  owner_name: string;
  email: string;
  password: string;
  phone: string;
  outlet_name: string;
  city: string;
  otp_challenge_id: string;
  device_hash: string;
}

const OPTIONAL: (keyof RegistrationForm)[] = ['phone', 'city', 'otp_challenge_id', 'device_hash'];

/** The registration body: texts trimmed (but the password), empty optional members left out. */
export function registrationBody(form: RegistrationForm): Record<string, string> {
  const body: Record<string, string> = {};
  for (const [key, value] of Object.entries(form) as [keyof RegistrationForm, string][]) {
    const text = key === 'password' ? value : value.trim();
    if (OPTIONAL.includes(key) && text === '') continue;
    body[key] = text;
  }
  return body;
}

export async function register(form: RegistrationForm): Promise<SignInAnswer> {
  const res = await api.post('/auth/register', registrationBody(form));
  return signInAnswer(res.data);
}
