// "Pusat Bantuan": the setup wizard first, then every feature guide under its menu group.
import { Sparkles, X } from 'lucide-react';
import { ModalFrame } from '../ui/modal_frame';
import { guidesByGroup, type FeatureGuide } from './guides/feature_guides';
import { SETUP_WIZARD_STEPS } from './tour/setup_wizard';
import { useTour } from './tour/tour_provider';
import { markWizardSeen } from './tour/wizard_seen';

export function HelpCenter({ onClose }: { onClose: () => void }) {
  const tour = useTour();
  const startGuide = (guide: FeatureGuide) => {
    onClose();
    tour.start(guide.steps);
  };
  return (
    <ModalFrame labelledBy="help-center-title" onDismiss={onClose} backdropTestId="help-center" size="xl">
      <div className="flex max-h-[85vh] flex-col">
        <div className="flex items-center justify-between border-b border-[var(--border)] px-5 py-4">
          <h2 id="help-center-title" className="text-lg font-semibold">
            Pusat Bantuan
          </h2>
          <button
            type="button"
            aria-label="Tutup"
            onClick={onClose}
            className="rounded p-1 text-[var(--text3)] hover:bg-[var(--surface2)]"
          >
            <X size={18} />
          </button>
        </div>
        <div className="overflow-y-auto p-5">
          <button
            type="button"
            onClick={() => {
              onClose();
              markWizardSeen();
              tour.start(SETUP_WIZARD_STEPS);
            }}
            className="flex w-full items-center gap-3 rounded-xl bg-[var(--accent)] p-4 text-left text-white"
          >
            <Sparkles size={24} />
            <span>
              <span className="block font-semibold">Pandu saya menyiapkan toko</span>
              <span className="block text-sm opacity-90">Tur interaktif dari nol sampai siap jualan.</span>
            </span>
          </button>
          {guidesByGroup().map(([group, guides]) => (
            <section key={group} className="mt-5" data-guide-group={group}>
              <h3 className="mb-2 text-xs font-semibold uppercase tracking-wide text-[var(--text3)]">{group}</h3>
              <div className="grid grid-cols-2 gap-2">
                {guides.map((g) => (
                  <button
                    key={g.id}
                    type="button"
                    data-guide={g.id}
                    onClick={() => startGuide(g)}
                    className="flex items-start gap-2 rounded-lg border border-[var(--border)] p-3 text-left hover:bg-[var(--surface2)]"
                  >
                    <span aria-hidden="true" className="text-lg leading-none">
                      {g.emoji}
                    </span>
                    <span className="min-w-0">
                      <span className="block text-sm font-semibold">{g.title}</span>
                      <span className="block text-xs text-[var(--text2)]">{g.description}</span>
                    </span>
                  </button>
                ))}
              </div>
            </section>
          ))}
        </div>
      </div>
    </ModalFrame>
  );
}
