// The start-up steps of the draft cart and the local retention clean-up. They do nothing until
// those features exist; the start-up sequence already calls them in their place.

/** Removes old local rows, at most once per UTC day. */
export async function runDailyRetention(): Promise<void> {}

/** Saves the cart to the local store shortly after each change. */
export function startDraftAutosave(): void {}

export function stopDraftAutosave(): void {}

/** Puts a saved draft cart back into the cart. */
export async function restoreDraftCart(): Promise<void> {}
