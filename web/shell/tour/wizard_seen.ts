// Whether the first-run invitation to the setup wizard has been dismissed or used.
export const WIZARD_SEEN_KEY = 'quilby_setup_wizard_seen';

export function wizardSeen(): boolean {
  try {
    return localStorage.getItem(WIZARD_SEEN_KEY) === '1';
  } catch {
    return true;
  }
}

export function markWizardSeen(): void {
  try {
    localStorage.setItem(WIZARD_SEEN_KEY, '1');
  } catch {
    // Without storage the invitation shows again next time; nothing else depends on it.
  }
}
