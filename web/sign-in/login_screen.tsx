import { useState } from 'react';
import { AppVersion, FullLogo } from '../ui/brand';
import { AuthHeroPanel } from './auth_hero_panel';
import { EmailLoginForm } from './email_login_form';
import { PinLoginForm } from './pin_login_form';
import { RegistrationScreen } from './registration_screen';

export type LoginMode = 'pin' | 'email' | 'register';

/** The way in without a stored session: PIN under the organisation code, e-mail, or a new business. */
export function LoginScreen() {
  const [mode, setMode] = useState<LoginMode>('pin');
  if (mode === 'register') return <RegistrationScreen onSignIn={() => setMode('pin')} />;
  return (
    <div className="flex h-screen bg-[var(--bg)] text-[var(--text)]">
      <AuthHeroPanel />
      <section className="flex w-full flex-col items-center justify-center overflow-auto p-8 lg:w-[480px] lg:flex-none">
        <div className="w-full max-w-sm">
          <div className="mb-8 flex justify-center">
            <FullLogo size="md" />
          </div>
          {mode === 'pin' ? (
            <PinLoginForm onEmail={() => setMode('email')} />
          ) : (
            <EmailLoginForm onPin={() => setMode('pin')} />
          )}
          <p className="mt-8 text-center text-sm text-[var(--text2)]">
            Belum punya akun?{' '}
            <button
              type="button"
              onClick={() => setMode('register')}
              className="font-semibold text-[var(--accent)] hover:underline"
            >
              Daftar gratis
            </button>
          </p>
          <AppVersion className="mt-4 text-center" />
        </div>
      </section>
    </div>
  );
}
