// The guides against the menu they explain: each one is for a menu screen, and files itself
// under that screen's menu group by the group's own label.
import { describe, expect, it } from 'vitest';
import { FEATURE_GUIDES, findFeatureGuide } from '../shell';
import { findMenuGroup, MENU_GROUPS } from './menu';

describe('the feature guides', () => {
  it.each(FEATURE_GUIDES.map((g) => [g.screen, g.group]))('%s is a menu screen in the group %s', (screen, group) => {
    const key = findMenuGroup(screen);
    expect(key, `${screen} is no menu entry`).not.toBeNull();
    expect(MENU_GROUPS.find((g) => g.key === key)?.label).toBe(group);
    expect(findFeatureGuide(screen)?.steps.every((s) => s.screen === screen)).toBe(true);
  });

  it('has none for a screen off the menu', () => {
    expect(findFeatureGuide('chatRoom')).toBeUndefined();
    expect(findFeatureGuide('support')).toBeUndefined();
  });
});
