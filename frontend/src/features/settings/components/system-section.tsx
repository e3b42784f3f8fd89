// Start at login and the tracking pause. The pause control turns into a "Locked" badge when the
// organisation does not allow pausing.
import { Lock, Pause, Play, Power } from 'lucide-react';
import { buttonBase, SectionCard, SettingRow } from '@/features/settings/components/section-card';
import { useLanguage } from '@/lib/i18n/use-language';
import type { PlatformInfo } from '@/types/ipc';

export interface SystemSectionProps {
  autostart: boolean;
  onToggleAutostart: () => void;
  platformInfo: PlatformInfo | undefined;
  isTrackingPaused: boolean;
  onToggleTracking: () => void;
  pauseLocked: boolean;
}

export function LockedBadge({ text, testId }: { text: string; testId: string }) {
  return (
    <span
      className="inline-flex items-center gap-1 rounded-full border border-amber-500/40 bg-amber-500/10 px-2.5 py-1 text-xs font-medium text-amber-700 dark:text-amber-300"
      data-testid={testId}
    >
      <Lock className="h-3.5 w-3.5" aria-hidden />
      {text}
    </span>
  );
}

export function SystemSection({
  autostart,
  onToggleAutostart,
  platformInfo,
  isTrackingPaused,
  onToggleTracking,
  pauseLocked,
}: SystemSectionProps) {
  const { t } = useLanguage();
  const autostartLabel = platformInfo?.os_platform === 'windows' ? t('autostartLabelWin') : t('autostartLabel');
  const pauseStatus = pauseLocked
    ? t('enterprisePauseDisabled')
    : isTrackingPaused
      ? t('trackingPausedStatus')
      : t('trackingActiveStatus');
  return (
    <SectionCard
      testId="system-section"
      icon={<Power className="h-5 w-5" aria-hidden />}
      title={t('startupSectionTitle')}
      subtitle={t('startupSectionSubtitle')}
    >
      <div className="flex flex-col gap-3">
        <SettingRow
          testId="autostart-row"
          label={<span data-testid="autostart-label">{autostartLabel}</span>}
          description={t('autostartDesc')}
          control={
            <button
              type="button"
              role="switch"
              aria-checked={autostart}
              aria-label={autostartLabel}
              onClick={onToggleAutostart}
              data-testid="autostart-switch"
              className={`relative inline-flex h-6 w-11 items-center rounded-full transition-colors ${
                autostart ? 'bg-emerald-500' : 'bg-slate-300 dark:bg-slate-600'
              }`}
            >
              <span
                className={`inline-block h-5 w-5 rounded-full bg-white shadow transition-transform ${
                  autostart ? 'translate-x-5' : 'translate-x-0.5'
                }`}
              />
            </button>
          }
        />
        <SettingRow
          testId="pause-row"
          label={
            <>
              {pauseLocked ? <Lock className="h-3.5 w-3.5 text-amber-500" aria-hidden /> : null}
              {t('pauseTrackingLabel')}
            </>
          }
          description={<span data-testid="pause-status">{pauseStatus}</span>}
          control={
            pauseLocked ? (
              <LockedBadge text="Locked" testId="pause-locked" />
            ) : (
              <button
                type="button"
                onClick={onToggleTracking}
                data-testid="pause-button"
                className={`${buttonBase} text-white ${
                  isTrackingPaused ? 'bg-emerald-600 hover:bg-emerald-700' : 'bg-rose-600 hover:bg-rose-700'
                }`}
              >
                {isTrackingPaused ? (
                  <Play className="h-4 w-4" aria-hidden />
                ) : (
                  <Pause className="h-4 w-4" aria-hidden />
                )}
                {isTrackingPaused ? t('resumeButton') : t('pauseButton')}
              </button>
            )
          }
        />
      </div>
    </SectionCard>
  );
}
