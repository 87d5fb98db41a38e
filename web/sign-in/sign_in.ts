import toast from 'react-hot-toast';
import { useAuthStore } from '../cloud/auth_store';
import type { SignInAnswer } from './auth_api';

/** Every way in ends here: the session is stored and the shell starts it. */
export function completeSignIn(answer: SignInAnswer, greeting = `Selamat datang, ${answer.user.name ?? ''}`): void {
  useAuthStore.getState().setAuth(answer.access_token, answer.refresh_token, answer.user);
  toast.success(greeting);
}
