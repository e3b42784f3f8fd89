// Backup file export and import, CSV export and clearing the history (protected when enrolled).
import { Database, Download, FileSpreadsheet, Loader2, Lock, Trash2, Upload } from 'lucide-react';
import { useRef, useState } from 'react';
import { dangerButton, outlineButton, SectionCard, SettingRow } from '@/features/settings/components/section-card';
import { LockedBadge } from '@/features/settings/components/system-section';
import type { useBackupFile } from '@/features/settings/hooks/use-backup-file';
import { useBusyAction } from '@/features/settings/hooks/use-busy-action';
import { useLanguage } from '@/lib/i18n/use-language';

export interface DataSectionProps {
  backup: ReturnType<typeof useBackupFile>;
  onExportCsv: () => void | Promise<void>;
  onClearData: () => void | Promise<void>;
  enrolled: boolean;
}

function Spinning({ busy, Icon }: { busy: boolean; Icon: typeof Download }) {
  return busy ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Icon className="h-4 w-4" aria-hidden />;
}

interface ExportButtonProps {
  busy: boolean;
  onClick: () => void;
  Icon: typeof Download;
  label: string;
  testId: string;
}

// An export's button: while the export runs it spins, says so and takes no press.
function ExportButton({ busy, onClick, Icon, label, testId }: ExportButtonProps) {
  const { t } = useLanguage();
  return (
    <button
      type="button"
      className={outlineButton}
      onClick={onClick}
      disabled={busy}
      aria-busy={busy}
      data-testid={testId}
    >
      <Spinning busy={busy} Icon={Icon} />
      {busy ? t('exporting') : label}
    </button>
  );
}

export function DataSection({ backup, onExportCsv, onClearData, enrolled }: DataSectionProps) {
  const { t } = useLanguage();
  const [confirmingClear, setConfirmingClear] = useState(false);
  const [clearing, setClearing] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const csv = useBusyAction(onExportCsv);

  const confirmClear = async () => {
    setClearing(true);
    try {
      await onClearData();
    } finally {
      setClearing(false);
      setConfirmingClear(false);
    }
  };

  return (
    <SectionCard
      testId="data-section"
      icon={<Database className="h-5 w-5" aria-hidden />}
      title={t('dataManagementTitle')}
      subtitle={t('dataManagementSubtitle')}
    >
      <input
        ref={chooser}
        type="file"
        accept=".qlbak,.json"
        className="hidden"
        onChange={(event) => void backup.onFileChosen(event)}
        data-testid="import-chooser"
      />
      <div className="flex flex-col gap-3">
        <SettingRow
          label={t('exportQlbak')}
          description={t('exportQlbakDesc')}
          control={
            <ExportButton
              busy={backup.exporting}
              onClick={() => void backup.exportFile()}
              Icon={Download}
              label={t('exportQlbak')}
              testId="export-qlbak"
            />
          }
        />
        <SettingRow
          label={t('importQlbak')}
          description={t('importQlbakDesc')}
          control={
            <button
              type="button"
              className={outlineButton}
              onClick={() => backup.chooseFile(chooser.current)}
              disabled={backup.importing}
              data-testid="import-qlbak"
            >
              <Spinning busy={backup.importing} Icon={Upload} />
              {t('importQlbak')}
            </button>
          }
        />
        <SettingRow
          label={t('exportCsv')}
          description={t('exportCsvDesc')}
          control={
            <ExportButton
              busy={csv.busy}
              onClick={() => void csv.run()}
              Icon={FileSpreadsheet}
              label={t('exportCsv')}
              testId="export-csv"
            />
          }
        />
        <SettingRow
          testId="clear-row"
          label={
            <>
              {enrolled ? <Lock className="h-3.5 w-3.5 text-amber-500" aria-hidden /> : null}
              {t('clearDataButton')}
            </>
          }
          description={enrolled ? 'Data clearing is disabled while managed by your organization.' : t('clearDataDesc')}
          control={
            enrolled ? (
              <LockedBadge text="Protected" testId="clear-protected" />
            ) : confirmingClear ? (
              <div className="flex flex-wrap gap-2">
                <button
                  type="button"
                  className={dangerButton}
                  onClick={() => void confirmClear()}
                  disabled={clearing}
                  data-testid="clear-confirm"
                >
                  {clearing ? 'Clearing...' : 'Confirm Delete'}
                </button>
                <button
                  type="button"
                  className={outlineButton}
                  onClick={() => setConfirmingClear(false)}
                  data-testid="clear-cancel"
                >
                  Cancel
                </button>
              </div>
            ) : (
              <button
                type="button"
                className={`${outlineButton} border-rose-500/40 text-rose-600 dark:text-rose-400`}
                onClick={() => setConfirmingClear(true)}
                data-testid="clear-button"
              >
                <Trash2 className="h-4 w-4" aria-hidden />
                {t('clearDataButton')}
              </button>
            )
          }
        />
      </div>
    </SectionCard>
  );
}
