import { Code2, Flame, Globe, Layers, Shield, type LucideIcon } from 'lucide-react';
import { platformTile } from '@/features/about/platform-tile';
import type { TranslationKey } from '@/lib/i18n/keys';
import { useLanguage } from '@/lib/i18n/use-language';
import { openExternal, productUrl } from '@/lib/links';
import { versionLabel } from '@/lib/version';

interface Feature {
  icon: LucideIcon;
  tone: string;
  title: string;
  subtitle: string;
  text: TranslationKey;
}

const features: Feature[] = [
  {
    icon: Globe,
    tone: 'bg-sky-500/15 text-sky-600 dark:text-sky-400',
    title: 'Zero Browser Extensions',
    subtitle: 'Window title heuristic domain extraction',
    text: 'featureZeroExtension',
  },
  {
    icon: Layers,
    tone: 'bg-purple-500/15 text-purple-600 dark:text-purple-400',
    title: 'Unified Categories',
    subtitle: 'Consistent classification across apps & web',
    text: 'featureUnifiedCategories',
  },
  {
    icon: Flame,
    tone: 'bg-rose-500/15 text-rose-600 dark:text-rose-400',
    title: 'Continuous Deep Work Streak',
    subtitle: 'Tracks uninterrupted flow across Core Work tools',
    text: 'featureDeepWorkStreak',
  },
  {
    icon: Shield,
    tone: 'bg-emerald-500/15 text-emerald-600 dark:text-emerald-400',
    title: '100% Local SQLite Storage',
    subtitle: 'Zero telemetry, zero external network calls',
    text: 'featureLocalPrivacy',
  },
];

const badge = 'rounded-full border px-3 py-1 text-xs font-semibold';

// The program presented: icon (a link to the product page), name, version, description, badges,
// feature cards and the technology it is built on.
export function AboutView({ osPlatform }: { osPlatform: string | undefined }) {
  const { t } = useLanguage();
  const platform = platformTile(osPlatform);
  const stack = [
    { title: 'C++23 Native Core', subtitle: 'High-performance native backend' },
    { title: 'SQLite (WAL)', subtitle: 'Embedded ACID local storage' },
    { title: 'React + TypeScript', subtitle: 'Responsive desktop frontend' },
    { ...platform, testId: 'platform-tile' },
  ];
  return (
    <div className="space-y-6" data-testid="about">
      <section className="rounded-2xl border border-theme-accent-border bg-gradient-to-br from-theme-accent-subtle via-theme-surface to-theme-surface p-8 text-center shadow-sm">
        <button
          type="button"
          title={`Quorlane - ${productUrl}`}
          onClick={() => void openExternal(productUrl)}
          className="mx-auto block rounded-3xl border border-theme-border bg-white p-3 shadow-md transition-transform hover:scale-105 hover:shadow-lg active:scale-95 dark:bg-slate-900"
          data-testid="about-icon"
        >
          <img src="./app-icon.png" alt="Quorlane" className="h-20 w-20" />
        </button>
        <h2 className="mt-4 text-3xl font-bold">Quorlane</h2>
        <p className="mx-auto mt-3 max-w-2xl text-sm leading-relaxed text-slate-600 dark:text-slate-300">
          {t('aboutDesc')}
        </p>
        <div className="mt-4 flex flex-wrap justify-center gap-2">
          <span className={`${badge} border-theme-accent-border bg-theme-accent-subtle font-mono text-theme-accent`}>
            {versionLabel}
          </span>
          <span className={`${badge} border-emerald-500/30 bg-emerald-500/10 text-emerald-700 dark:text-emerald-300`}>
            {t('nativeEngineBadge')}
          </span>
          <span className={`${badge} border-sky-500/30 bg-sky-500/10 text-sky-700 dark:text-sky-300`}>
            {t('privacyFirstBadge')}
          </span>
        </div>
      </section>

      <div className="grid gap-6 md:grid-cols-2">
        {features.map(({ icon: Icon, tone, title, subtitle, text }) => (
          <section
            key={title}
            className="rounded-2xl border border-theme-border bg-theme-surface p-5 shadow-sm"
            data-testid="feature-card"
          >
            <div className="flex items-center gap-3">
              <span className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-xl ${tone}`}>
                <Icon className="h-5 w-5" aria-hidden />
              </span>
              <div className="min-w-0">
                <h3 className="font-semibold">{title}</h3>
                <p className="text-xs text-slate-500 dark:text-slate-400">{subtitle}</p>
              </div>
            </div>
            <p className="mt-3 text-sm leading-relaxed text-slate-600 dark:text-slate-300">{t(text)}</p>
          </section>
        ))}
      </div>

      <section
        className="rounded-2xl border border-theme-border bg-theme-surface p-5 shadow-sm"
        data-testid="tech-stack"
      >
        <div className="flex items-center gap-3">
          <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-indigo-500/15 text-indigo-600 dark:text-indigo-400">
            <Code2 className="h-5 w-5" aria-hidden />
          </span>
          <div className="min-w-0">
            <h3 className="font-semibold">Technology Stack</h3>
            <p className="text-xs text-slate-500 dark:text-slate-400">
              C++23 core with a GTK/WebKitGTK window around a React page
            </p>
          </div>
        </div>
        <div className="mt-4 grid grid-cols-2 gap-3 lg:grid-cols-4">
          {stack.map((tile) => (
            <div
              key={tile.title}
              className="min-w-0 rounded-xl border border-theme-border bg-slate-500/5 p-3"
              data-testid={'testId' in tile ? tile.testId : 'tech-tile'}
            >
              <div className="text-sm font-bold break-words" data-testid="tile-title">
                {tile.title}
              </div>
              <div
                className="mt-0.5 text-[11px] break-words text-slate-500 dark:text-slate-400"
                data-testid="tile-subtitle"
              >
                {tile.subtitle}
              </div>
            </div>
          ))}
        </div>
      </section>
    </div>
  );
}
