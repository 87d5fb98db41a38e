// The loyalty page's own tier badges: an icon and the raw tier text; any other tier looks like
// bronze.
const TIERS: Record<string, { icon: string; look: string; name: string }> = {
  bronze: {
    icon: '🥉',
    look: 'bg-orange-100 text-orange-700 dark:bg-orange-900/40 dark:text-orange-300',
    name: 'Bronze',
  },
  silver: {
    icon: '🥈',
    look: 'bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200',
    name: 'Silver',
  },
  gold: {
    icon: '🥇',
    look: 'bg-yellow-100 text-yellow-700 dark:bg-yellow-900/40 dark:text-yellow-300',
    name: 'Gold',
  },
  platinum: {
    icon: '💎',
    look: 'bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300',
    name: 'Platinum',
  },
};

export function tierName(tier: string): string {
  return TIERS[tier]?.name ?? tier;
}

export function LoyaltyTierBadge({ tier }: { tier: string | null | undefined }) {
  const t = TIERS[tier ?? ''] ?? TIERS.bronze;
  return (
    <span
      data-tier={tier ?? ''}
      className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs font-medium ${t.look}`}
    >
      <span aria-hidden>{t.icon}</span>
      {tier ?? ''}
    </span>
  );
}
