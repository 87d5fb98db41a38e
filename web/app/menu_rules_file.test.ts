import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import cases from '../../tests/support/menu_rule_cases.json';
import type { User } from '../cloud/entities';
import { enabledModules, isMenuItemVisible, normaliseRole, parsePermissions } from '../shared/menu_rules';
import { menuRulesDeclaration, SIDEBAR_MENU } from './menu';

const FILE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../config/menu_rules.json');

describe("the server's copy of the menu rules", () => {
  it('is exactly the composed menu', () => {
    const declared = menuRulesDeclaration();
    // `npm run menu-rules` rewrites the file from the menu.
    if (process.env.QUILBY_WRITE_MENU_RULES === '1') writeFileSync(FILE, `${JSON.stringify(declared, null, 2)}\n`);
    expect(JSON.parse(readFileSync(FILE, 'utf8'))).toEqual(declared);
  });
});

// The same table runs against quilby-server's rules (tests/server/api/menu_rules_test.cpp).
describe('menu rules over the shared table of users', () => {
  const entries = new Map(SIDEBAR_MENU.flatMap((g) => g.items).map((e) => [e.id, e]));
  it.each(cases.cases)('$name', ({ user, allowed, refused }) => {
    const u = user as Partial<User>;
    const visible = (id: string) => {
      const entry = entries.get(id);
      if (!entry) throw new Error(`no menu entry ${id}`);
      return isMenuItemVisible(
        entry,
        normaliseRole(u.role_name),
        parsePermissions(u.permissions),
        enabledModules(u as User),
      );
    };
    expect(allowed.filter((id) => !visible(id))).toEqual([]);
    expect(refused.filter((id) => visible(id))).toEqual([]);
  });
});
