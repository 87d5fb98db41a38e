// The "?" tab on the right edge: the first-run invitation to the setup wizard, and the menu with
// the current screen's guide, the wizard, the help centre and the support screen.
import { BookOpen, CircleHelp, LifeBuoy, Sparkles, Wand2, X } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useScreenStore } from '../shared/screen_store';
import { FEATURE_GUIDES, findFeatureGuide } from './guides/feature_guides';
import { HelpCenter } from './help_center';
import { SETUP_WIZARD_STEPS } from './tour/setup_wizard';
import { useTour } from './tour/tour_provider';
import { markWizardSeen, wizardSeen } from './tour/wizard_seen';

function MenuItem({
  icon,
  title,
  hint,
  onClick,
}: {
  icon: ReactNode;
  title: string;
  hint: string;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onClick}
      className="flex w-full items-start gap-3 rounded-lg px-3 py-2 text-left hover:bg-[var(--surface2)]"
    >
      <span className="mt-0.5 text-[var(--accent)]">{icon}</span>
      <span className="min-w-0">
        <span className="block text-sm font-semibold">{title}</span>
        <span className="block text-xs text-[var(--text2)]">{hint}</span>
      </span>
    </button>
  );
}

export function HelpButton() {
  const tour = useTour();
  const screen = useScreenStore((s) => s.screen);
  const setScreen = useScreenStore((s) => s.setScreen);
  const [menuOpen, setMenuOpen] = useState(false);
  const [centreOpen, setCentreOpen] = useState(false);
  const [invite, setInvite] = useState(() => !wizardSeen());
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setMenuOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [menuOpen]);

  if (tour.active) return null;

  const seen = () => {
    markWizardSeen();
    setInvite(false);
  };
  const startWizard = () => {
    seen();
    setMenuOpen(false);
    tour.start(SETUP_WIZARD_STEPS);
  };
  const guide = findFeatureGuide(screen);

  return (
    <>
      <div ref={box} className="fixed bottom-24 right-0 z-[900] flex items-end" data-help-button>
        {invite && !menuOpen && (
          <div
            role="dialog"
            aria-labelledby="help-invite-title"
            data-help-invite
            className="mr-2 w-72 rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-4 text-[var(--text)] shadow-xl"
          >
            <div className="flex items-start justify-between gap-2">
              <p id="help-invite-title" className="font-semibold">
                👋 Baru di Quilby?
              </p>
              <button
                type="button"
                aria-label="Tutup"
                onClick={seen}
                className="rounded p-0.5 text-[var(--text3)] hover:bg-[var(--surface2)]"
              >
                <X size={16} />
              </button>
            </div>
            <p className="mt-1 text-sm text-[var(--text2)]">
              Yuk dipandu menyiapkan toko Anda dari awal — beberapa langkah singkat.
            </p>
            <button
              type="button"
              onClick={startWizard}
              className="mt-3 inline-flex items-center gap-1 rounded-lg bg-[var(--accent)] px-3 py-1.5 text-sm font-semibold text-white"
            >
              <Sparkles size={14} />
              Pandu saya
            </button>
          </div>
        )}
        {menuOpen && (
          <div
            role="menu"
            aria-labelledby="help-menu-title"
            className="mr-2 w-80 rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-2 text-[var(--text)] shadow-xl"
          >
            <p id="help-menu-title" className="px-3 py-2 text-sm font-semibold">
              Butuh panduan?
            </p>
            {guide && (
              <MenuItem
                icon={<BookOpen size={16} />}
                title={`Panduan: ${guide.title}`}
                hint={guide.description}
                onClick={() => {
                  setMenuOpen(false);
                  tour.start(guide.steps);
                }}
              />
            )}
            <MenuItem
              icon={<Wand2 size={16} />}
              title="Mulai Setup Wizard"
              hint="Pandu saya menyiapkan toko dari awal."
              onClick={startWizard}
            />
            <MenuItem
              icon={<CircleHelp size={16} />}
              title="Pusat Bantuan"
              hint={`Semua panduan fitur (${FEATURE_GUIDES.length}+).`}
              onClick={() => {
                setMenuOpen(false);
                setCentreOpen(true);
              }}
            />
            <MenuItem
              icon={<LifeBuoy size={16} />}
              title="Lapor Kendala / CS"
              hint="Laporkan masalah ke tim Quilby — dibantu AI 24/7."
              onClick={() => {
                setMenuOpen(false);
                setScreen('support');
              }}
            />
          </div>
        )}
        <button
          type="button"
          title="Butuh panduan?"
          aria-label="Butuh panduan?"
          aria-expanded={menuOpen}
          onClick={() => {
            seen();
            setMenuOpen((open) => !open);
          }}
          className="relative flex h-12 w-9 items-center justify-center rounded-l-xl bg-[var(--accent)] text-white shadow-lg"
        >
          <CircleHelp size={20} />
          {invite && (
            <span
              data-help-dot
              className="absolute -left-1 -top-1 h-3 w-3 rounded-full border-2 border-white bg-red-500"
            />
          )}
        </button>
      </div>
      {centreOpen && <HelpCenter onClose={() => setCentreOpen(false)} />}
    </>
  );
}
