import { Toaster } from 'react-hot-toast';

/** The one toast container, bottom right; pages' plain toasts stay 3.2 s. */
export function AppToaster() {
  return <Toaster position="bottom-right" toastOptions={{ duration: 3200 }} />;
}
