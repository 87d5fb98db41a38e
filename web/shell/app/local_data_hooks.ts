// The start-up steps of the draft cart and the local retention clean-up.
export { restoreDraftCart, startDraftAutosave, stopDraftAutosave } from '../../local-data/draft_cart';
export { runDailyRetention } from '../../local-data/retention';
