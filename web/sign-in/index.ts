import type { FeatureDeclaration } from '../shared/feature';
import { LoginScreen } from './login_screen';

export const signIn: FeatureDeclaration = {
  name: 'sign-in',
  screens: {},
  slots: { signedOut: LoginScreen },
};

// The sidebar's user box shows the organisation code with it.
export { CompanyCodeReveal } from './company_code_reveal';
