// Every screen id the program knows, composed from the features' declarations, with its page
// and its title (a menu entry's label, else the title the screen declares).
import type { FeatureDeclaration, ScreenDeclaration } from '../shared/feature';
import { HOME_SCREEN } from '../shared/screen_store';
import { FEATURES } from './features';

export { HOME_SCREEN };

export interface ComposedScreen extends ScreenDeclaration {
  title: string;
  feature: string;
}

/** An id declared by two features, or a screen without a title, stops the program at start. */
export function composeScreens(features: readonly FeatureDeclaration[]): Readonly<Record<string, ComposedScreen>> {
  const labels = new Map(features.flatMap((f) => (f.entries ?? []).map((e) => [e.id, e.label] as const)));
  const screens: Record<string, ComposedScreen> = {};
  for (const feature of features) {
    for (const [id, screen] of Object.entries(feature.screens)) {
      if (Object.hasOwn(screens, id))
        throw new Error(`screen ${id} is declared by ${screens[id].feature} and ${feature.name}`);
      const title = labels.get(id) ?? screen.title;
      if (title === undefined) throw new Error(`screen ${id} has neither a menu entry nor a title`);
      screens[id] = { ...screen, title, feature: feature.name };
    }
  }
  for (const id of labels.keys()) {
    if (!Object.hasOwn(screens, id)) throw new Error(`menu entry ${id} opens no screen`);
  }
  return screens;
}

export const SCREENS = composeScreens(FEATURES);

export const SCREEN_TITLES: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(SCREENS).map(([id, s]) => [id, s.title]),
);

export const SCREEN_IDS: readonly string[] = Object.keys(SCREENS);

/** The id a screen value resolves to: an unknown one shows the home dashboard. */
export function resolveScreen(id: string): string {
  return Object.hasOwn(SCREENS, id) ? id : HOME_SCREEN;
}
