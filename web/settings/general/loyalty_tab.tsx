// The loyalty programme: earning, validity, redemption and tiers, organisation-wide.
import { formatNumber } from '../../ui/money_format';
import { ChoiceButton, LoadPanel, SaveButton, Switch, TabCard, TextField } from './controls';
import { useGuardedSave } from './guarded_save';
import { choiceFor, daysFor, validityOptions } from './loyalty_validity';
import { type LoyaltyConfig, loadLoyaltyConfig, saveLoyaltyConfig } from './settings_api';
import { useLoadedRecord } from './use_loaded_record';

const PERCENTS = [25, 50, 75, 100] as const;

/** A typed whole number; what is not one reads as 0. */
const whole = (text: string) => {
  const n = Number.parseInt(text.replace(/\D/g, ''), 10);
  return Number.isFinite(n) ? n : 0;
};

export function LoyaltyTab() {
  const record = useLoadedRecord(loadLoyaltyConfig, []);
  const saver = useGuardedSave();
  const c = record.value;
  const set = <K extends keyof LoyaltyConfig>(key: K, value: LoyaltyConfig[K]) =>
    record.setValue((current) => ({ ...current, [key]: value }));
  const now = new Date();
  const chosen = c ? choiceFor(c.points_expiry_days, now) : null;

  const save = () => {
    if (!c) return;
    void saver.run(
      { surface: 'settings.loyalty.save', action: 'menyimpan konfigurasi loyalty' },
      () => saveLoyaltyConfig(c),
      'Disimpan',
      'Gagal',
    );
  };

  return (
    <TabCard title="Program Loyalty" subtitle="Poin, tier, rewards">
      <LoadPanel state={record.state} onRetry={record.reload} />
      {c ? (
        <div className="space-y-5">
          <Switch
            label="Program Loyalty"
            hint="Aktifkan program poin"
            checked={c.enabled}
            onChange={(v) => set('enabled', v)}
          />
          <div>
            <TextField
              label="Setiap Rp berapa = 1 poin"
              inputMode="numeric"
              value={String(c.points_per_rupiah)}
              onChange={(v) => set('points_per_rupiah', whole(v))}
            />
            <p className="mt-1 text-xs text-[var(--text3)]">Contoh: 10000 = Rp 10.000 = 1 poin</p>
          </div>
          <TextField
            label="Deskripsi (struk)"
            value={c.earn_description}
            onChange={(v) => set('earn_description', v)}
          />
          <fieldset>
            <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Masa Berlaku Poin</legend>
            <div className="grid gap-2 sm:grid-cols-2">
              {validityOptions(now).map((o) => (
                <button
                  key={o.choice}
                  type="button"
                  aria-pressed={chosen === o.choice}
                  data-validity={o.choice}
                  onClick={() => set('points_expiry_days', daysFor(o.choice, new Date()))}
                  className={`rounded-lg border p-3 text-left ${
                    chosen === o.choice
                      ? 'border-[var(--accent)] bg-[var(--accent-light)]'
                      : 'border-[var(--border-default)]'
                  }`}
                >
                  <span className="block text-sm font-semibold text-[var(--text)]">{o.label}</span>
                  <span className="block text-xs text-[var(--text2)]">{o.description}</span>
                  {chosen === o.choice && o.choice !== 'never' ? (
                    <span className="block text-xs font-medium text-[var(--accent)]">
                      = {c.points_expiry_days} hari
                    </span>
                  ) : null}
                </button>
              ))}
            </div>
          </fieldset>
          <Switch
            label="Penukaran Poin"
            hint="Izinkan tukar poin jadi diskon"
            checked={c.redeem_enabled}
            onChange={(v) => set('redeem_enabled', v)}
          />
          <div>
            <TextField
              label="Nilai per poin (Rp)"
              inputMode="numeric"
              value={String(c.redeem_value_per_point)}
              onChange={(v) => set('redeem_value_per_point', whole(v))}
            />
            <p className="mt-1 text-xs text-[var(--text3)]">1 poin = Rp {formatNumber(c.redeem_value_per_point)}</p>
          </div>
          <fieldset>
            <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Maks. diskon poin</legend>
            <div className="flex gap-2">
              {PERCENTS.map((p) => (
                <ChoiceButton
                  key={p}
                  selected={c.max_redeem_percent === p}
                  onClick={() => set('max_redeem_percent', p)}
                >
                  {p}%
                </ChoiceButton>
              ))}
            </div>
          </fieldset>
          <fieldset className="grid gap-3 sm:grid-cols-3">
            <legend className="mb-2 text-sm font-semibold text-[var(--text)]">Tier</legend>
            <TextField
              label="Silver"
              inputMode="numeric"
              value={String(c.tier_silver_points)}
              onChange={(v) => set('tier_silver_points', whole(v))}
            />
            <TextField
              label="Gold"
              inputMode="numeric"
              value={String(c.tier_gold_points)}
              onChange={(v) => set('tier_gold_points', whole(v))}
            />
            <TextField
              label="Platinum"
              inputMode="numeric"
              value={String(c.tier_platinum_points)}
              onChange={(v) => set('tier_platinum_points', whole(v))}
            />
          </fieldset>
        </div>
      ) : null}
      <div className="flex justify-end">
        <SaveButton onClick={save} disabled={record.state !== 'ready'} busy={saver.saving} />
      </div>
    </TabCard>
  );
}
