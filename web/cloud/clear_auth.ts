import { reloadPage } from './page_reload';
import { removeKey, SESSION_KEYS_CLEARED_ON_REFRESH_FAILURE } from './session_keys';

/** Ends a session the service no longer accepts: the stored keys go and the reloaded window
 *  shows the sign-in screens. */
export function clearAuth(): void {
  for (const key of SESSION_KEYS_CLEARED_ON_REFRESH_FAILURE) removeKey(key);
  reloadPage();
}
