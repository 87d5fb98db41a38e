// Places in the shell for pieces that later features fill: the guided tour, the sticky quick
// task and the help button. Until then they render nothing around or beside the layout.
import type { ReactNode } from 'react';

export function TourProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function QuickTaskStickyWidget() {
  return null;
}

export function HelpButton() {
  return null;
}
