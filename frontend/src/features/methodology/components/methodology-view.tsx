import { Calculator, Clock, Flame, Layers, Shield, Shuffle, Sparkles, Zap, type LucideIcon } from 'lucide-react';
import { activeWorkNoteKey } from '@/features/methodology/platform-note';
import { categoryRows, dayTypeTiles, ruleCards, type RuleCard, type RuleColour } from '@/features/methodology/rules';
import { useLanguage } from '@/lib/i18n/use-language';

const icons: Record<RuleCard['icon'], LucideIcon> = {
  clock: Clock,
  zap: Zap,
  flame: Flame,
  shield: Shield,
  shuffle: Shuffle,
};

// Icon tile, formula text and day-type tile colours, written out whole for the stylesheet generator.
const tones: Record<RuleColour, { icon: string; formula: string; tile: string }> = {
  blue: {
    icon: 'bg-blue-500/15 text-blue-600 dark:text-blue-400',
    formula: 'text-blue-700 dark:text-blue-300',
    tile: 'border-blue-500/30 bg-blue-500/5',
  },
  emerald: {
    icon: 'bg-emerald-500/15 text-emerald-600 dark:text-emerald-400',
    formula: 'text-emerald-700 dark:text-emerald-300',
    tile: 'border-emerald-500/30 bg-emerald-500/5',
  },
  rose: {
    icon: 'bg-rose-500/15 text-rose-600 dark:text-rose-400',
    formula: 'text-rose-700 dark:text-rose-300',
    tile: 'border-rose-500/30 bg-rose-500/5',
  },
  cyan: {
    icon: 'bg-cyan-500/15 text-cyan-600 dark:text-cyan-400',
    formula: 'text-cyan-700 dark:text-cyan-300',
    tile: 'border-cyan-500/30 bg-cyan-500/5',
  },
  slate: {
    icon: 'bg-slate-500/15 text-slate-600 dark:text-slate-300',
    formula: 'text-slate-700 dark:text-slate-300',
    tile: 'border-slate-500/30 bg-slate-500/5',
  },
  purple: {
    icon: 'bg-purple-500/15 text-purple-600 dark:text-purple-400',
    formula: 'text-purple-700 dark:text-purple-300',
    tile: 'border-purple-500/30 bg-purple-500/5',
  },
  sky: {
    icon: 'bg-sky-500/15 text-sky-600 dark:text-sky-400',
    formula: 'text-sky-700 dark:text-sky-300',
    tile: 'border-sky-500/30 bg-sky-500/5',
  },
  amber: {
    icon: 'bg-amber-500/15 text-amber-600 dark:text-amber-400',
    formula: 'text-amber-700 dark:text-amber-300',
    tile: 'border-amber-500/30 bg-amber-500/5',
  },
  teal: {
    icon: 'bg-teal-500/15 text-teal-600 dark:text-teal-400',
    formula: 'text-teal-700 dark:text-teal-300',
    tile: 'border-teal-500/30 bg-teal-500/5',
  },
};

const panel = 'rounded-2xl border border-theme-border bg-theme-surface p-5 shadow-sm';

function Rule({ rule, osPlatform, wide }: { rule: RuleCard; osPlatform: string | undefined; wide?: boolean }) {
  const { t } = useLanguage();
  const Icon = icons[rule.icon];
  return (
    <section className={`${panel} ${wide ? 'md:col-span-2' : ''}`} data-testid={`rule-${rule.id}`}>
      <h3 className="flex items-center gap-3 font-semibold">
        <span className={`flex h-9 w-9 shrink-0 items-center justify-center rounded-xl ${tones[rule.colour].icon}`}>
          <Icon className="h-4 w-4" aria-hidden />
        </span>
        {t(rule.title)}
      </h3>
      <p className="mt-3 text-sm leading-relaxed text-slate-600 dark:text-slate-300">{t(rule.description)}</p>
      <div className="mt-3 space-y-1.5 rounded-xl border border-theme-border bg-slate-500/5 p-3 font-mono">
        <p className={`text-xs font-semibold ${tones[rule.colour].formula}`}>{t(rule.formula)}</p>
        {rule.notes.map((note) => (
          <p
            key={note}
            className="text-[11px] leading-relaxed text-slate-600 dark:text-slate-400"
            data-testid={note === 'platform' ? 'platform-note' : undefined}
          >
            {t(note === 'platform' ? activeWorkNoteKey(osPlatform) : note)}
          </p>
        ))}
      </div>
    </section>
  );
}

// How every figure of the page is obtained. Fixed texts; only the platform picks one note.
export function MethodologyView({ osPlatform }: { osPlatform: string | undefined }) {
  const { t } = useLanguage();
  return (
    <div className="space-y-6" data-testid="methodology">
      <div>
        <h2 className="flex flex-wrap items-center gap-2 text-2xl font-bold">
          <Calculator className="h-6 w-6 text-theme-accent" aria-hidden />
          {t('methodologyTitle')}
          <span className="rounded-full border border-theme-accent-border bg-theme-accent-subtle px-2.5 py-0.5 text-xs font-semibold text-theme-accent">
            100% Transparent
          </span>
        </h2>
        <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">{t('methodologySubtitle')}</p>
      </div>

      <div className="grid gap-6 md:grid-cols-2">
        {ruleCards.map((rule, index) => (
          <Rule key={rule.id} rule={rule} osPlatform={osPlatform} wide={index === ruleCards.length - 1} />
        ))}
      </div>

      <section className={panel} data-testid="day-type-rules">
        <h3 className="flex items-center gap-2 font-semibold">
          <Sparkles className="h-4 w-4 text-theme-accent" aria-hidden />
          {t('ruleDayTypeTitle')}
        </h3>
        <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">{t('ruleDayTypeSubtitle')}</p>
        <div className="mt-4 grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {dayTypeTiles.map((tile) => (
            <div
              key={tile.name}
              className={`flex flex-col rounded-xl border p-4 ${tones[tile.colour].tile}`}
              data-testid="day-type-rule"
            >
              <div className={`flex items-center gap-2 font-semibold ${tones[tile.colour].formula}`}>
                <span aria-hidden>{tile.icon}</span>
                {t(tile.name)}
              </div>
              <p className="mt-2 flex-1 text-sm text-slate-600 dark:text-slate-300">{t(tile.description)}</p>
              <p className="mt-3 border-t border-theme-border pt-2 font-mono text-[11px] text-slate-500 dark:text-slate-400">
                {t(tile.condition)}
              </p>
            </div>
          ))}
        </div>
      </section>

      <section className={panel} data-testid="category-rules">
        <h3 className="flex flex-wrap items-center gap-2 font-semibold">
          <Layers className="h-4 w-4 text-theme-accent" aria-hidden />
          {t('ruleCategoriesTitle')}
          <span className="rounded-full border border-theme-border px-2 py-0.5 text-xs font-medium text-slate-500 dark:text-slate-400">
            {t('eightCategories')}
          </span>
        </h3>
        <div className="mt-4 overflow-x-auto" role="region" aria-label={t('ruleCategoriesTitle')} tabIndex={0}>
          <table className="w-full min-w-[32rem] text-left text-sm">
            <thead className="text-xs text-slate-500 uppercase dark:text-slate-400">
              <tr className="border-b border-theme-border">
                <th className="py-2 pr-4 font-semibold">{t('categoryTableColName')}</th>
                <th className="py-2 pr-4 font-semibold">{t('categoryTableColScope')}</th>
                <th className="py-2 font-semibold">{t('categoryTableColExamples')}</th>
              </tr>
            </thead>
            <tbody>
              {categoryRows.map((row) => (
                <tr key={row.name} className="border-b border-theme-border last:border-0" data-testid="category-rule">
                  <td className="py-2.5 pr-4 align-top font-semibold">
                    <span className={`mr-2 inline-block h-2.5 w-2.5 rounded-full ${row.dot}`} aria-hidden />
                    {t(row.name)}
                  </td>
                  <td className="py-2.5 pr-4 align-top text-slate-600 dark:text-slate-300">{t(row.scope)}</td>
                  <td className="py-2.5 align-top text-xs text-slate-500 dark:text-slate-400">
                    {typeof row.examples === 'string' ? row.examples : t(row.examples.key)}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </section>
    </div>
  );
}
