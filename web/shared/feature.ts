// What a feature folder brings to the program, declared once in its index.ts: its screens, its
// menu entries and the slots it fills. The app folder composes these into the router, the
// sidebar and the layout; nothing else keeps a list of screens.
import type { ComponentType, ReactNode } from 'react';
import type { MenuEntry } from './menu_rules';

/** What the router hands every page; pages that are built ignore it. */
export interface ScreenPageProps {
  screenId: string;
  title: string;
}

export interface ScreenDeclaration {
  /** The page: `React.lazy` for a built page, so it loads when first opened. */
  page: ComponentType<ScreenPageProps>;
  /** For screens opened off the menu; a menu entry's label is its screen's title. */
  title?: string;
  /** Shown in the whole window, without the sidebar. */
  fullWindow?: boolean;
}

/** A count beside a menu entry. `useCount` is a hook; the sidebar calls it on every render. */
export interface MenuBadge {
  useCount(): number;
  /** "count": hidden while collapsed. "unread": capped at 99+, a dot while collapsed. */
  look: 'count' | 'unread';
}

export interface MenuEntryDeclaration extends MenuEntry {
  /** The key of the menu group the entry sits in. */
  group: string;
  /** Its place in the group: entries are sorted by it, gaps leave room for later ones. */
  position: number;
  badge?: MenuBadge;
}

export interface FeatureSlots {
  /** At the right end of every page header, after the page's own actions. */
  headerBell?: ComponentType;
  /** Shown instead of the interface while there is no session. */
  signedOut?: ComponentType;
  /** Around the whole signed-in window, the full-window screens included. */
  layoutWrapper?: ComponentType<{ children: ReactNode }>;
  /** Beside the back-office layout, floating over it. */
  layoutOverlay?: ComponentType;
}

export interface FeatureDeclaration {
  /** The folder's name. */
  name: string;
  screens: Readonly<Record<string, ScreenDeclaration>>;
  entries?: readonly MenuEntryDeclaration[];
  slots?: FeatureSlots;
}
