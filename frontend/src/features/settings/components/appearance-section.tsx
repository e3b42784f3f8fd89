// Theme and palette pickers. The selected palette is marked in its own accent colour.
import { Monitor, Moon, Palette as PaletteIcon, Sun } from 'lucide-react';
import { ChoiceButton, SectionCard } from '@/features/settings/components/section-card';
import { palettes, type Theme } from '@/lib/appearance';
import { useLanguage } from '@/lib/i18n/use-language';

const themes = [
  { theme: 'system', labelKey: 'themeSystem', Icon: Monitor },
  { theme: 'light', labelKey: 'themeLight', Icon: Sun },
  { theme: 'dark', labelKey: 'themeDark', Icon: Moon },
] as const;

export interface AppearanceSectionProps {
  theme: Theme;
  onSetTheme: (theme: Theme) => void;
  palette: string;
  onSetPalette: (palette: string) => void;
}

export function AppearanceSection({ theme, onSetTheme, palette, onSetPalette }: AppearanceSectionProps) {
  const { t } = useLanguage();
  return (
    <SectionCard
      testId="appearance-section"
      icon={<PaletteIcon className="h-5 w-5" aria-hidden />}
      title={t('themeSectionTitle')}
      subtitle={t('themeSectionSubtitle')}
    >
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        {themes.map(({ theme: id, labelKey, Icon }) => (
          <ChoiceButton key={id} selected={theme === id} onClick={() => onSetTheme(id)} testId={`theme-${id}`}>
            <span className="flex items-center gap-2 text-sm font-medium text-slate-800 dark:text-slate-200">
              <Icon className="h-4 w-4 shrink-0" aria-hidden />
              {t(labelKey)}
            </span>
          </ChoiceButton>
        ))}
      </div>
      <div className="mt-5 mb-2 text-sm font-medium text-slate-700 dark:text-slate-300">{t('paletteLabel')}</div>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-4" data-testid="palette-grid">
        {palettes.map((p) => {
          const selected = p.id === palette;
          return (
            <button
              key={p.id}
              type="button"
              onClick={() => onSetPalette(p.id)}
              aria-pressed={selected}
              data-testid={`palette-${p.id}`}
              data-selected={selected}
              className="flex items-center justify-between gap-2 rounded-xl border border-theme-border px-3 py-2.5 text-left hover:bg-slate-500/10"
              style={selected ? { borderColor: p.accent, boxShadow: `0 0 0 2px ${p.accent}40` } : undefined}
            >
              <span className="flex min-w-0 items-center gap-2">
                <span className="flex shrink-0 -space-x-1">
                  {p.preview.map((color) => (
                    <span
                      key={color}
                      className="h-3.5 w-3.5 rounded-full border border-white/70 dark:border-slate-900/70"
                      style={{ backgroundColor: color }}
                    />
                  ))}
                </span>
                <span className="min-w-0 text-xs leading-snug font-medium break-words text-slate-800 dark:text-slate-200">
                  {t(p.nameKey)}
                </span>
              </span>
              {selected ? (
                <span
                  className="h-2 w-2 shrink-0 rounded-full"
                  style={{ backgroundColor: p.accent }}
                  data-testid="selected-dot"
                />
              ) : null}
            </button>
          );
        })}
      </div>
    </SectionCard>
  );
}
