// The settings tab: one column of cards from the enterprise card down to the cloud backup, with
// the import result dialog and the saved notice over it.
import { useState } from 'react';
import { AppearanceSection } from '@/features/settings/components/appearance-section';
import { CloudCard } from '@/features/settings/components/cloud-card';
import { DataSection } from '@/features/settings/components/data-section';
import { EnterpriseCard } from '@/features/settings/components/enterprise-card';
import { MessageBox } from '@/features/settings/components/message-box';
import { IdleThresholdSection } from '@/features/settings/components/idle-threshold-section';
import { ImportResultDialog } from '@/features/settings/components/import-result-dialog';
import { LanguageSection } from '@/features/settings/components/language-section';
import { SavedNotice } from '@/features/settings/components/saved-notice';
import { SystemSection } from '@/features/settings/components/system-section';
import { useBackupFile } from '@/features/settings/hooks/use-backup-file';
import { useCloudBackup } from '@/features/settings/hooks/use-cloud-backup';
import { useEnterprise } from '@/features/settings/hooks/use-enterprise';
import { useSavedNotice } from '@/features/settings/hooks/use-saved-notice';
import { isEnrolled, isPauseLocked } from '@/features/settings/lib/settings-rules';
import type { Theme } from '@/lib/appearance';
import { useLanguage } from '@/lib/i18n/use-language';
import type { ImportResult, PlatformInfo, SettingsSnapshot } from '@/types/ipc';
import { reportFailure } from '@/lib/report-failure';

export interface SettingsViewProps {
  theme: Theme;
  onSetTheme: (theme: Theme) => void;
  palette: string;
  onSetPalette: (palette: string) => void;
  settings: SettingsSnapshot;
  onSaveSettings: (settings: SettingsSnapshot) => Promise<void>;
  isTrackingPaused: boolean;
  onToggleTracking: () => void;
  onExportCsv: () => void | Promise<void>;
  onClearData: () => void | Promise<void>;
  onDataImported: () => void;
  platformInfo: PlatformInfo | undefined;
}

export function SettingsView(props: SettingsViewProps) {
  const { settings, onSaveSettings, onDataImported } = props;
  const { lang, t } = useLanguage();
  const { saved, showSaved } = useSavedNotice();
  const [importResult, setImportResult] = useState<ImportResult>();

  // Threshold and switch follow the program's settings whenever either of them changes there.
  const [source, setSource] = useState(settings);
  const [threshold, setThreshold] = useState(settings.idle_threshold_seconds);
  const [autostart, setAutostart] = useState(settings.autostart);
  if (source.idle_threshold_seconds !== settings.idle_threshold_seconds || source.autostart !== settings.autostart) {
    setSource(settings);
    setThreshold(settings.idle_threshold_seconds);
    setAutostart(settings.autostart);
  }

  const enterprise = useEnterprise(t('enterpriseSyncSuccess'));
  const cloud = useCloudBackup({ t, onImportResult: setImportResult, onDataImported, showSaved });
  const backup = useBackupFile({ onImportResult: setImportResult, onDataImported });
  const enrolled = isEnrolled(enterprise.status);

  const save = async (next: { idle_threshold_seconds: number; autostart: boolean }, failure: string) => {
    try {
      await onSaveSettings({ ...next, language: lang, theme: props.theme, palette: props.palette });
      showSaved();
    } catch (error) {
      reportFailure(failure, error);
    }
  };

  const chooseThreshold = (seconds: number) => {
    setThreshold(seconds);
    void save({ idle_threshold_seconds: seconds, autostart }, 'Failed to save threshold:');
  };

  const toggleAutostart = () => {
    const next = !autostart;
    setAutostart(next);
    void save({ idle_threshold_seconds: threshold, autostart: next }, 'Failed to save autostart:');
  };

  return (
    <div className="mx-auto flex w-full max-w-4xl flex-col gap-5" data-testid="settings-view">
      {enrolled && enterprise.status ? (
        <EnterpriseCard
          status={enterprise.status}
          syncing={enterprise.syncing}
          message={enterprise.message}
          onSyncNow={() => void enterprise.syncNow()}
        />
      ) : null}
      {!enrolled && enterprise.status?.problem ? (
        <MessageBox message={{ type: 'error', text: enterprise.status.problem }} testId="enterprise-problem" />
      ) : null}
      <LanguageSection />
      <AppearanceSection
        theme={props.theme}
        onSetTheme={props.onSetTheme}
        palette={props.palette}
        onSetPalette={props.onSetPalette}
      />
      <IdleThresholdSection threshold={threshold} onChoose={chooseThreshold} />
      <SystemSection
        autostart={autostart}
        onToggleAutostart={toggleAutostart}
        platformInfo={props.platformInfo}
        isTrackingPaused={props.isTrackingPaused}
        onToggleTracking={props.onToggleTracking}
        pauseLocked={isPauseLocked(enterprise.status)}
      />
      <DataSection
        backup={backup}
        onExportCsv={props.onExportCsv}
        onClearData={props.onClearData}
        enrolled={enrolled}
      />
      <CloudCard cloud={cloud} />
      {importResult ? <ImportResultDialog result={importResult} onClose={() => setImportResult(undefined)} /> : null}
      {saved ? <SavedNotice /> : null}
    </div>
  );
}
