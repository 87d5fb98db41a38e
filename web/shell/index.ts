import { lazy } from 'react';
import type { FeatureDeclaration } from '../shared/feature';
import { HelpButton } from './help_button';
import { TourProvider } from './tour/tour_provider';

export const shell: FeatureDeclaration = {
  name: 'shell',
  screens: {
    support: {
      page: lazy(() => import('./support/support_page').then((m) => ({ default: m.SupportPage }))),
      title: 'Lapor Kendala / Customer Service',
    },
  },
  // One tour for the whole signed-in window, the cashier screen included; the help tab floats
  // beside the back office.
  slots: { layoutWrapper: TourProvider, layoutOverlay: HelpButton },
};

export { FEATURE_GUIDES, findFeatureGuide, type FeatureGuide } from './guides/feature_guides';
export { SETUP_WIZARD_STEPS } from './tour/setup_wizard';
export { TourProvider, useTour, type Tour } from './tour/tour_provider';
export type { TourStep } from './tour/tour_step';
