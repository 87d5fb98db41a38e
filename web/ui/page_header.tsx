import {
  createContext,
  useContext,
  useLayoutEffect,
  useRef,
  useState,
  type ComponentType,
  type ReactNode,
} from 'react';

/** What the app puts into every page header; the features declare the pieces. */
export interface PageHeaderSlots {
  bell?: ComponentType;
}

const SlotsContext = createContext<PageHeaderSlots>({});

export const PageHeaderSlotsProvider = SlotsContext.Provider;

export interface PageHeaderProps {
  icon?: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode | ((compact: boolean) => ReactNode);
  compactBelow?: number;
  zIndex?: number;
  background?: string;
}

/** The title bar of every back-office page; the bell slot always sits at its right end. */
export function PageHeader({
  icon,
  title,
  subtitle,
  actions,
  compactBelow = 1024,
  zIndex = 20,
  background = 'var(--surface)',
}: PageHeaderProps) {
  const { bell: Bell } = useContext(SlotsContext);
  const ref = useRef<HTMLElement>(null);
  const [compact, setCompact] = useState(false);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setCompact(el.getBoundingClientRect().width < compactBelow);
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [compactBelow]);

  return (
    <header
      ref={ref}
      style={{ zIndex, background }}
      data-compact={compact || undefined}
      className="sticky top-0 flex items-center gap-3 border-b border-[var(--border)] px-6 py-4"
    >
      {icon && (
        <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-[var(--accent-light)] text-[var(--accent)]">
          {icon}
        </div>
      )}
      <div className="min-w-0 flex-1">
        <h1 className="truncate text-lg font-semibold text-[var(--text)]">{title}</h1>
        {subtitle && <p className="truncate text-sm text-[var(--text2)]">{subtitle}</p>}
      </div>
      <div className="flex shrink-0 items-center gap-2">
        {typeof actions === 'function' ? actions(compact) : actions}
        {Bell && <Bell />}
      </div>
    </header>
  );
}
