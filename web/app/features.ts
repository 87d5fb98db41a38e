// Every feature folder of the program. A feature brings its screens, menu entries and slots in
// its own index.ts; this list is the only place that names the folders.
import { accounting } from '../accounting';
import { catalogue } from '../catalogue';
import { customers } from '../customers';
import { foodService } from '../food-service';
import { insights } from '../insights';
import { payroll } from '../payroll';
import { pos } from '../pos';
import { settings } from '../settings';
import type { FeatureDeclaration, FeatureSlots } from '../shared/feature';
import { shell } from '../shell';
import { signIn } from '../sign-in';
import { staff } from '../staff';
import { supply } from '../supply';
import { tax } from '../tax';
import { team } from '../team';

export const FEATURES: readonly FeatureDeclaration[] = [
  shell,
  pos,
  signIn,
  team,
  catalogue,
  foodService,
  supply,
  customers,
  insights,
  settings,
  staff,
  payroll,
  accounting,
  tax,
];

/** The pieces filling one slot, in the order of the list above. */
export function slotFillers<K extends keyof FeatureSlots>(
  key: K,
  features: readonly FeatureDeclaration[] = FEATURES,
): NonNullable<FeatureSlots[K]>[] {
  return features.flatMap((f) => (f.slots?.[key] ? [f.slots[key] as NonNullable<FeatureSlots[K]>] : []));
}
