import type { User } from '../../cloud/entities';

/** Food-service features: on unless the organisation's module list leaves "fnb" out. */
export function foodServiceOn(user: User | null): boolean {
  const modules = user?.enabled_modules;
  return !Array.isArray(modules) || modules.includes('fnb');
}
