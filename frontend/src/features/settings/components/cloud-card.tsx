// The cloud backup card: sign-in while not connected; the account, schedule, backup and restore
// once connected. Account names and addresses are shown as text; the account's picture comes only
// from an https address, with the letter badge in its place while it is missing or fails to load.
import { Cloud, CloudUpload, History, Loader2 } from 'lucide-react';
import { useState } from 'react';
import { backupSchedules } from '@/features/settings/api/cloud-drive';
import { MessageBox } from '@/features/settings/components/message-box';
import { accentButton, dangerButton, outlineButton, SectionCard } from '@/features/settings/components/section-card';
import type { useCloudBackup } from '@/features/settings/hooks/use-cloud-backup';
import { accountBadgeLetter, localDateTime } from '@/features/settings/lib/settings-rules';
import { useLanguage } from '@/lib/i18n/use-language';
import type { GoogleStatus } from '@/types/ipc';

type Cloud = ReturnType<typeof useCloudBackup>;

function AccountPicture({ status }: { status: GoogleStatus }) {
  const [failed, setFailed] = useState<string | null>(null);
  const picture = status.user_picture?.startsWith('https://') ? status.user_picture : null;
  const circle = 'flex h-10 w-10 shrink-0 items-center justify-center rounded-full';
  if (picture && failed !== picture) {
    return (
      <img
        src={picture}
        alt={status.user_name || 'Google User'}
        referrerPolicy="no-referrer"
        className={`${circle} object-cover`}
        onError={() => setFailed(picture)}
        data-testid="account-picture"
      />
    );
  }
  return (
    <span
      className={`${circle} bg-theme-accent text-base font-semibold text-white dark:text-slate-950`}
      aria-hidden
      data-testid="account-badge"
    >
      {accountBadgeLetter(status.user_name, status.user_email)}
    </span>
  );
}

function Account({ status }: { status: GoogleStatus }) {
  return (
    <div className="flex min-w-0 items-center gap-3">
      <AccountPicture status={status} />
      <div className="min-w-0">
        <div className="text-sm font-medium break-words text-slate-800 dark:text-slate-200" data-testid="account-name">
          {status.user_name || 'Google Drive User'}
        </div>
        <div className="text-xs break-words text-slate-500 dark:text-slate-400" data-testid="account-email">
          {status.user_email || 'drive.appdata'}
        </div>
      </div>
    </div>
  );
}

function NotConnected({ cloud }: { cloud: Cloud }) {
  const { t } = useLanguage();
  return (
    <div className="flex flex-wrap items-center justify-between gap-4 rounded-xl border border-dashed border-theme-border p-4">
      <div className="min-w-0 flex-1">
        <div className="text-sm font-medium text-slate-800 dark:text-slate-200">{t('googleConnectBtn')}</div>
        <p className="text-xs text-slate-500 dark:text-slate-400">
          Đăng nhập tài khoản Google để tự động sao lưu dữ liệu cá nhân lên Google Drive một cách bảo mật.
        </p>
      </div>
      <button
        type="button"
        className={accentButton}
        onClick={cloud.signIn}
        disabled={cloud.connecting}
        data-testid="google-connect"
      >
        {cloud.connecting ? (
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
        ) : (
          <Cloud className="h-4 w-4" aria-hidden />
        )}
        {cloud.connecting ? 'Đang kết nối...' : t('googleConnectBtn')}
      </button>
    </div>
  );
}

function ConfirmPair({
  confirmText,
  onConfirm,
  onCancel,
  disabled = false,
  testId,
}: {
  confirmText: string;
  onConfirm: () => void;
  onCancel: () => void;
  disabled?: boolean;
  testId: string;
}) {
  return (
    <div className="flex flex-wrap gap-2">
      <button
        type="button"
        className={dangerButton}
        onClick={onConfirm}
        disabled={disabled}
        data-testid={`${testId}-confirm`}
      >
        {confirmText}
      </button>
      <button type="button" className={outlineButton} onClick={onCancel} data-testid={`${testId}-cancel`}>
        Cancel
      </button>
    </div>
  );
}

function Connected({ cloud }: { cloud: Cloud }) {
  const { t } = useLanguage();
  const { status } = cloud;
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-theme-border px-4 py-3">
        <Account status={status} />
        {cloud.confirmingDisconnect ? (
          <ConfirmPair
            confirmText="Confirm"
            onConfirm={() => void cloud.confirmDisconnect()}
            onCancel={() => cloud.setConfirmingDisconnect(false)}
            testId="disconnect"
          />
        ) : (
          <button
            type="button"
            className={outlineButton}
            onClick={() => cloud.setConfirmingDisconnect(true)}
            data-testid="google-disconnect"
          >
            {t('googleDisconnectBtn')}
          </button>
        )}
      </div>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
        <div className="rounded-xl border border-theme-border px-4 py-3">
          <div className="text-xs text-slate-500 dark:text-slate-400">{t('googleLastBackup')}</div>
          <div className="text-sm font-medium text-slate-800 dark:text-slate-200" data-testid="last-backup">
            {status.last_backup_time ? localDateTime(status.last_backup_time) : 'Chưa có bản sao lưu nào'}
          </div>
        </div>
        <label className="rounded-xl border border-theme-border px-4 py-3">
          <span className="block text-xs text-slate-500 dark:text-slate-400">{t('googleScheduleLabel')}</span>
          <select
            className="mt-1 w-full rounded-lg border border-theme-border bg-theme-surface px-2 py-1 text-sm text-slate-800 dark:bg-slate-900 dark:text-slate-200"
            value={status.backup_schedule}
            onChange={(event) => void cloud.changeSchedule(event.target.value)}
            data-testid="schedule-select"
          >
            {backupSchedules.map((schedule) => (
              <option key={schedule.value} value={schedule.value}>
                {t(schedule.labelKey)}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          className={accentButton}
          onClick={() => void cloud.runBackup()}
          disabled={cloud.backingUp}
          data-testid="backup-now"
        >
          {cloud.backingUp ? (
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
          ) : (
            <CloudUpload className="h-4 w-4" aria-hidden />
          )}
          {cloud.backingUp ? 'Backing up...' : t('googleBackupNow')}
        </button>
        {cloud.confirmingRestore ? (
          <ConfirmPair
            confirmText={cloud.restoring ? 'Restoring...' : 'Confirm Restore'}
            disabled={cloud.restoring}
            onConfirm={() => void cloud.confirmRestore()}
            onCancel={() => cloud.setConfirmingRestore(false)}
            testId="restore"
          />
        ) : (
          <button
            type="button"
            className={outlineButton}
            onClick={() => cloud.setConfirmingRestore(true)}
            disabled={cloud.restoring}
            data-testid="restore-latest"
          >
            {cloud.restoring ? (
              <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
            ) : (
              <History className="h-4 w-4" aria-hidden />
            )}
            {t('googleRestoreLatest')}
          </button>
        )}
      </div>
    </div>
  );
}

export function CloudCard({ cloud }: { cloud: Cloud }) {
  const { t } = useLanguage();
  const connected = cloud.status.is_connected;
  return (
    <SectionCard
      testId="cloud-card"
      icon={<Cloud className="h-5 w-5" aria-hidden />}
      title={t('cloudBackupTitle')}
      subtitle={t('cloudBackupSubtitle')}
      corner={
        <span
          className={`inline-flex items-center gap-1.5 rounded-full border px-2.5 py-1 text-xs font-medium ${
            connected
              ? 'border-emerald-500/40 bg-emerald-500/10 text-emerald-700 dark:text-emerald-300'
              : 'border-theme-border text-slate-500 dark:text-slate-400'
          }`}
          data-testid="cloud-badge"
        >
          {connected ? <span className="h-2 w-2 rounded-full bg-emerald-500" aria-hidden /> : null}
          {connected ? t('statusConnected') : t('googleNotConnectedStatus')}
        </span>
      }
    >
      <div className="flex flex-col gap-3">
        {cloud.message ? (
          <MessageBox message={cloud.message} onClose={cloud.clearMessage} testId="cloud-message" />
        ) : null}
        {connected ? <Connected cloud={cloud} /> : <NotConnected cloud={cloud} />}
      </div>
    </SectionCard>
  );
}
