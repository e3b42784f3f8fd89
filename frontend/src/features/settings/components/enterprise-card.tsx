// The organisation's hold on an enrolled device: its server, last upload, pending rows, why its
// uploads cannot work when they cannot, and an upload on demand. Organisation names, addresses and
// the program's texts are shown as text.
import { Building2, Lock, RefreshCw } from 'lucide-react';
import { MessageBox } from '@/features/settings/components/message-box';
import { outlineButton, SectionCard } from '@/features/settings/components/section-card';
import type { Message } from '@/features/settings/hooks/use-enterprise';
import { localDateTime } from '@/features/settings/lib/settings-rules';
import { useLanguage } from '@/lib/i18n/use-language';
import type { EnterpriseStatus } from '@/types/ipc';

export interface EnterpriseCardProps {
  status: EnterpriseStatus;
  syncing: boolean;
  message: Message | undefined;
  onSyncNow: () => void;
}

function Fact({ label, value, title, testId }: { label: string; value: string; title?: string; testId: string }) {
  return (
    <div className="min-w-0 rounded-xl border border-theme-border px-3 py-2">
      <div className="text-xs text-slate-500 dark:text-slate-400">{label}</div>
      <div
        className="text-sm font-medium break-words text-slate-800 dark:text-slate-200"
        title={title}
        data-testid={testId}
      >
        {value}
      </div>
    </div>
  );
}

export function EnterpriseCard({ status, syncing, message, onSyncNow }: EnterpriseCardProps) {
  const { t } = useLanguage();
  const serverUrl = status.server_url ?? '';
  const lastSync = status.last_sync_time ? localDateTime(status.last_sync_time) : t('enterpriseNeverSynced');
  return (
    <SectionCard
      testId="enterprise-card"
      className="border-theme-accent-border"
      icon={<Building2 className="h-5 w-5" aria-hidden />}
      title={
        <span className="flex flex-wrap items-center gap-2">
          {t('enterpriseModeTitle')}
          <span
            className="rounded-full bg-theme-accent-subtle px-2 py-0.5 text-xs font-medium text-theme-accent"
            data-testid="enterprise-org"
          >
            {status.organization_name ?? ''}
          </span>
        </span>
      }
      subtitle={t('enterpriseModeSubtitle')}
      corner={
        <button
          type="button"
          className={outlineButton}
          onClick={onSyncNow}
          disabled={syncing}
          data-testid="enterprise-sync"
        >
          <RefreshCw className={`h-4 w-4 ${syncing ? 'animate-spin' : ''}`} aria-hidden />
          {t('enterpriseSyncNow')}
        </button>
      }
    >
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <Fact label={t('enterpriseServerUrl')} value={serverUrl} title={serverUrl} testId="enterprise-server" />
        <Fact label={t('enterpriseLastSync')} value={lastSync} testId="enterprise-last-sync" />
        <Fact
          label={t('enterprisePendingRecords')}
          value={`${status.pending_count} records`}
          testId="enterprise-pending"
        />
      </div>
      {status.problem ? (
        <div className="mt-3">
          <MessageBox message={{ type: 'error', text: status.problem }} testId="enterprise-problem" />
        </div>
      ) : null}
      {message ? (
        <div className="mt-3">
          <MessageBox message={message} testId="enterprise-message" />
        </div>
      ) : null}
      <p className="mt-3 flex items-center gap-1.5 text-xs text-slate-500 dark:text-slate-400">
        <Lock className="h-3.5 w-3.5 shrink-0" aria-hidden />
        {t('enterpriseManagedNotice')}
      </p>
    </SectionCard>
  );
}
