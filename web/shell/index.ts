import { Sparkles } from 'lucide-react';
import type { FeatureDeclaration } from '../shared/feature';
import { PlaceholderPage } from '../ui/placeholder_page';

export const shell: FeatureDeclaration = {
  name: 'shell',
  screens: {
    changelog: { page: PlaceholderPage },
  },
  entries: [{ id: 'changelog', label: 'Apa yang Baru', icon: Sparkles, group: 'settings', position: 80 }],
};
