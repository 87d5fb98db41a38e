/** Reloads the window; the app then starts from whatever session storage still holds. */
export function reloadPage(): void {
  window.location.reload();
}
